#ifndef CHILD_PROCESS_H
#define CHILD_PROCESS_H

#include <string>
#include <sys/types.h>
#include <vector>

// A helper program that a test starts and ends: its standard output and
// error go to a file, an optional pipe reaches it as descriptor 3, and it
// inherits no other descriptor of the test, so that a test's sockets are
// not held open by the helper. The destructor ends it (SIGTERM, then
// SIGKILL) and reaps it; should the test process die first, the child gets
// SIGTERM. That signal comes when the thread that started the child ends,
// so start helpers from the test's own thread, not from a passing one.
class ChildProcess {
public:
	ChildProcess() = default;
	~ChildProcess();

	ChildProcess(const ChildProcess&) = delete;
	ChildProcess& operator=(const ChildProcess&) = delete;

	// Starts argv[0] (a path) with the arguments. With readyPipe true, the
	// write end of a pipe is the child's descriptor 3 and ReadLine() reads
	// the other end. False, with Error() telling why, when it cannot start.
	bool Start(const std::vector<std::string>& argv,
		const std::string& outputPath, bool readyPipe);

	// Reads one line from the ready pipe, waiting at most the given
	// seconds. False at end of file, on time-out or when there is no pipe.
	bool ReadLine(std::string& line, int seconds);

	// True while the child runs; once it has ended, ExitStatus() tells how.
	bool Running();
	// The exit code, 128 + the signal number for a killed child, -1 while
	// it runs.
	int ExitStatus() const { return fExitStatus; }

	// Waits at most the given seconds for the child to end by itself.
	bool WaitForExit(int seconds);
	// Ends the child and reaps it; nothing when it is not running.
	void Stop();

	pid_t Pid() const { return fPid; }
	const std::string& Error() const { return fError; }

private:
	void _Reap(int status);

	pid_t fPid = -1;
	int fReadyFd = -1;
	int fExitStatus = -1;
	std::string fPending;
	std::string fError;
};

#endif
