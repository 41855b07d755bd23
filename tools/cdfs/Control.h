#ifndef CONTROL_H
#define CONTROL_H

#include <atomic>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <SupportDefs.h>

// Where a daemon keeps its things. One daemon serves one volumes folder;
// its socket, lock and journal are in a private folder of the user's
// ($XDG_RUNTIME_DIR/tracklore-cdfs, else /tmp/tracklore-cdfs-UID), named
// after the volumes folder's path.
struct DaemonPaths {
	std::string volumes;
	std::string state;
	std::string socket;
	std::string lock;
	std::string journal;
};

// create makes the volumes folder and the private folder when missing.
status_t daemon_paths(bool create, DaemonPaths& paths, std::string& error);

// Sends a command's words to the daemon and answers its exit code and
// what it printed. B_ENTRY_NOT_FOUND when no daemon listens.
status_t
send_command(const DaemonPaths& paths, const std::vector<std::string>& words,
	int& exitCode, std::string& output, std::string& error);

// The daemon's end: accepts connections of the same user only and answers
// each command with the handler's exit code and output. Callers are served
// at once, each on a thread of its own, up to a bound; each has a few
// seconds to send its whole command. The handler may run on several
// threads at once.
class ControlServer {
public:
	typedef std::function<int(const std::vector<std::string>& words,
		std::string& output)>
		Handler;

	~ControlServer();
	status_t
	Start(const std::string& socketPath, Handler handler, std::string& error);
	void Stop();

private:
	void _Serve();
	void _Answer(int connection);

	struct Connection {
		std::thread thread;
		std::atomic<bool> done{false};
	};

	int fSocket = -1;
	int fWake[2] = {-1, -1};
	std::string fPath;
	Handler fHandler;
	std::thread fThread;
	std::mutex fConnectionsLock;
	std::list<Connection> fConnections;
};

#endif
