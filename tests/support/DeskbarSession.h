#ifndef DESKBAR_SESSION_H
#define DESKBAR_SESSION_H

#include <functional>
#include <string>

#include <sys/types.h>

class TestEnvironment;

// A user session for the Deskbar host and the Tracklore program file, run
// as the real programs of the build in the test's temporary environment,
// on the offscreen display. The host that the programs start runs detached;
// the session ends it (quit, else SIGKILL) when it goes.
class DeskbarSession {
public:
	explicit DeskbarSession(const TestEnvironment& environment);
	~DeskbarSession();

	static std::string DeskbarProgram();
	static std::string TrackloreProgram();

	// Runs Tracklore; answers its exit status.
	int Tracklore();
	// Runs `deskbar ARGUMENTS` (quoted by the caller for the shell);
	// answers its standard output and error.
	std::string Deskbar(const std::string& arguments, int* status = nullptr);

	// The host's process id from its lock file, or -1.
	pid_t HostPid() const;
	bool HostRunning() const;
	// Ends the host as a user would, else kills it.
	void Stop();
	// Kills the host with SIGKILL and waits until it has gone.
	void Kill();

	std::string Folder() const;
	std::string Log() const;
	// `tlsettings list` of the session's settings file.
	std::string Settings() const;

	// The mode bits (type and permissions) of a path, not following a
	// link; -1 when there is nothing.
	static int ModeOf(const std::string& path);

	// Polls the condition every 100 ms for at most `seconds`.
	static bool
	WaitFor(const std::function<bool()>& condition, double seconds = 10);

private:
	const TestEnvironment& fEnvironment;
};

#endif
