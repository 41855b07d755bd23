#include "SocksServers.h"

#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "Loopback.h"

extern char** environ;

namespace {

// Runs a system tool to its end, feeding it input; its exit status, or -1.
int
run_tool(const char* const argv[], const std::string& input = "")
{
	int pipeEnds[2];
	// O_CLOEXEC keeps the child from inheriting the write end, which would stop it from ever
	// seeing the end of its input. The copy made on descriptor 0 does not carry the flag.
	if (pipe2(pipeEnds, O_CLOEXEC) != 0)
		return -1;
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], 0);
	posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
	pid_t child;
	int error = posix_spawnp(&child, argv[0], &actions, NULL,
		(char* const*)argv, environ);
	posix_spawn_file_actions_destroy(&actions);
	close(pipeEnds[0]);
	if (error != 0) {
		close(pipeEnds[1]);
		return -1;
	}
	if (!input.empty() && write(pipeEnds[1], input.data(), input.size()) < 0)
		perror("run_tool");
	// Ends the child's input; a tool that reads to the end, such as chpasswd, would otherwise keep
	// the wait below from returning.
	close(pipeEnds[1]);
	int status;
	while (waitpid(child, &status, 0) < 0) {
		if (errno != EINTR)
			return -1;
	}
	// A tool killed by a signal has no exit status and counts as -1.
	return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}


bool
program_exists(const char* path)
{
	return access(path, X_OK) == 0;
}

} // namespace


SocksServer::SocksServer(Kind kind, const std::string& password) :
	fAccountCreated(false),
	fPort(0),
	fRunning(false)
{
	// mkdtemp makes the folder accessible to its owner alone; 0755 lets a server running as
	// another user, such as danted's "nobody", enter it.
	chmod(fFolder.Path().c_str(), 0755);
	fLog = fFolder.Path("server.log");
	fPort = free_port();
	std::string port = std::to_string(fPort);

	if (kind == kMicrosocks) {
		if (!program_exists("/usr/bin/microsocks")) {
			fProblem = "microsocks is not installed";
			return;
		}
		std::vector<std::string> argv = {"/usr/bin/microsocks", "-i",
			"127.0.0.1", "-p", port};
		if (!password.empty()) {
			fUser = "tracklore";
			argv.insert(argv.end(), {"-u", fUser, "-P", password});
		}
		_Start(argv);
		return;
	}

	if (!program_exists("/usr/sbin/danted")) {
		fProblem = "danted is not installed";
		return;
	}
	if (!password.empty() && !_CreateAccount(password))
		return;
	std::string config = fFolder.Path("danted.conf");
	std::ofstream out(config);
	out << "logoutput: stderr\n"
		<< "internal: 127.0.0.1 port = " << port << "\n"
		<< "external: 127.0.0.1\n"
		<< "clientmethod: none\n"
		<< "socksmethod: " << (password.empty() ? "none" : "username") << "\n"
		<< "user.privileged: root\n"
		<< "user.unprivileged: nobody\n"
		<< "client pass {\n\tfrom: 127.0.0.0/8 to: 127.0.0.0/8\n}\n"
		<< "socks pass {\n\tfrom: 127.0.0.0/8 to: 127.0.0.0/8\n"
		<< "\tcommand: connect\n}\n";
	// Flushes the configuration to disk before danted reads it.
	out.close();
	_Start({"/usr/sbin/danted", "-f", config, "-p", fFolder.Path("danted.pid"),
		"-N", "1"});
}


SocksServer::~SocksServer()
{
	fProcess.Stop();
	if (fAccountCreated) {
		const char* argv[] = {"userdel", fUser.c_str(), NULL};
		// The account database may be locked by a parallel test for a moment.
		for (int attempt = 0; attempt < 20 && run_tool(argv) != 0; attempt++)
			usleep(100000);
	}
}


bool
SocksServer::_CreateAccount(const std::string& password)
{
	if (geteuid() != 0) {
		fProblem = "dante's username method needs root to create an account";
		return false;
	}
	// The process id keeps test processes running side by side apart: process 4321 uses
	// tlsocks4321.
	fUser = "tlsocks" + std::to_string(getpid());
	const char* add[] = {"useradd", "-M", "-N", "-s", "/usr/sbin/nologin",
		fUser.c_str(), NULL};
	int status = -1;
	// Up to 20 tries, 100 ms apart, so about two seconds. After status 9 the old account is
	// removed and the next pass adds it afresh.
	for (int attempt = 0; attempt < 20 && (status = run_tool(add)) != 0;
		 attempt++) {
		// 9: the name exists, left over by a run that was killed.
		if (status == 9) {
			const char* remove[] = {"userdel", fUser.c_str(), NULL};
			run_tool(remove);
		}
		usleep(100000);
	}
	if (status != 0) {
		fProblem = "useradd " + fUser + " failed";
		return false;
	}
	// Set before the password is, so that the destructor removes the account even when chpasswd
	// fails.
	fAccountCreated = true;
	const char* change[] = {"chpasswd", NULL};
	if (run_tool(change, fUser + ":" + password + "\n") != 0) {
		fProblem = "chpasswd failed for " + fUser;
		return false;
	}
	return true;
}


bool
SocksServer::_Start(const std::vector<std::string>& argv)
{
	if (!fProcess.Start(argv, fLog, false)) {
		fProblem = "cannot start " + argv[0] + ": " + fProcess.Error();
		return false;
	}
	// Allows about ten seconds, 200 pauses of 50 ms, but gives up at once when the process has
	// ended.
	for (int attempt = 0; attempt < 200; attempt++) {
		if (accepts_connections(fPort)) {
			fRunning = true;
			return true;
		}
		if (!fProcess.Running()) {
			fProblem = argv[0] + " ended at start:\n" + _LogTail();
			return false;
		}
		usleep(50000);
	}
	fProcess.Stop();
	fProblem = argv[0] + " did not listen on its port:\n" + _LogTail();
	return false;
}


std::string
SocksServer::_LogTail() const
{
	std::ifstream in(fLog);
	std::stringstream text;
	text << in.rdbuf();
	std::string log = text.str();
	// Keeps the end, where the cause of a failure usually stands: of 5000 bytes the first 3000 are
	// dropped.
	return log.size() > 2000 ? log.substr(log.size() - 2000) : log;
}


// The extern declarations in the header give these const objects external linkage; without them
// each would be private to this file.
const SocksServerCase kMicrosocks = {"microsocks", SocksServer::kMicrosocks,
	false};
const SocksServerCase kMicrosocksWithPassword = {"microsocksWithPassword",
	SocksServer::kMicrosocks, true};
const SocksServerCase kDante = {"dante", SocksServer::kDante, false};
const SocksServerCase kDanteWithPassword = {"danteWithPassword",
	SocksServer::kDante, true};


void
PrintTo(const SocksServerCase& server, std::ostream* out)
{
	*out << server.name;
}


// GoogleTest accepts only letters, digits and underscores here, which limits what a case's name
// may hold.
std::string
socks_server_name(const ::testing::TestParamInfo<SocksServerCase>& info)
{
	return info.param.name;
}
