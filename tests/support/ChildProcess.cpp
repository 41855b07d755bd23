/*
 * Starts a helper with fork and execv, reads lines it sends through a pipe, and ends and reaps it.
 * A positive fPid means a child not yet reaped: Start() sets it, and Running() or Stop() clears it
 * through _Reap(), which also records the exit status. Bytes read beyond one line wait in fPending
 * for the next ReadLine().
 */
#include "ChildProcess.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>


ChildProcess::~ChildProcess()
{
	Stop();
	if (fReadyFd >= 0)
		close(fReadyFd);
}


bool
ChildProcess::Start(const std::vector<std::string>& argv,
	const std::string& outputPath, bool readyPipe)
{
	if (fPid > 0) {
		fError = "already started";
		return false;
	}
	if (argv.empty()) {
		fError = "no program";
		return false;
	}
	// The pipe outlives the child so that its last lines can still be read; a restart drops it
	// here.
	if (fReadyFd >= 0) {
		close(fReadyFd);
		fReadyFd = -1;
	}
	// These pointers borrow the strings in argv and are prepared before the fork, as the child
	// must not allocate memory.
	std::vector<char*> args;
	for (const std::string& arg : argv)
		args.push_back(const_cast<char*>(arg.c_str()));
	args.push_back(nullptr);

	int output = open(outputPath.c_str(),
		O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
	if (output < 0) {
		fError = "cannot open " + outputPath + ": " + strerror(errno);
		return false;
	}
	int fds[2] = {-1, -1};
	if (readyPipe && pipe2(fds, O_CLOEXEC) != 0) {
		fError = std::string("pipe: ") + strerror(errno);
		close(output);
		return false;
	}

	pid_t parent = getpid();
	pid_t pid = fork();
	if (pid == 0) {
		// Only async-signal-safe calls from here on: the test may run threads.
		// A test that dies (a watchdog's abort, a crash) takes the helper
		// along instead of leaving it running.
		prctl(PR_SET_PDEATHSIG, SIGTERM);
		// If the parent died before prctl() took effect, no signal would come; a changed parent id
		// reveals that.
		if (getppid() != parent)
			_exit(127);
		dup2(output, STDOUT_FILENO);
		dup2(output, STDERR_FILENO);
		int firstToClose = 3;
		if (readyPipe) {
			// dup2() of a descriptor onto itself does nothing and would leave close-on-exec set,
			// so the flag is cleared by hand. A real dup2() yields a copy without the flag.
			if (fds[1] == 3)
				fcntl(3, F_SETFD, 0);
			else
				dup2(fds[1], 3);
			firstToClose = 4;
		}
		close_range(firstToClose, ~0U, 0);
		execv(args[0], args.data());
		_exit(127);
	}
	// Saved at once, since the close() calls below may overwrite errno.
	int forkError = errno;
	close(output);
	// While the parent held the write end, ReadLine() would never see end of file after the
	// child's exit.
	if (readyPipe)
		close(fds[1]);
	if (pid < 0) {
		fError = std::string("fork: ") + strerror(forkError);
		if (readyPipe)
			close(fds[0]);
		return false;
	}
	fPid = pid;
	fReadyFd = readyPipe ? fds[0] : -1;
	fExitStatus = -1;
	fPending.clear();
	return true;
}


bool
ChildProcess::ReadLine(std::string& line, int seconds)
{
	if (fReadyFd < 0)
		return false;
	// One deadline covers the whole call, so a line arriving in pieces does not extend the wait.
	auto deadline = std::chrono::steady_clock::now()
		+ std::chrono::seconds(seconds);
	while (true) {
		size_t end = fPending.find('\n');
		if (end != std::string::npos) {
			line = fPending.substr(0, end);
			fPending.erase(0, end + 1);
			return true;
		}
		auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
			deadline - std::chrono::steady_clock::now())
						.count();
		if (left <= 0)
			return false;
		pollfd entry = {fReadyFd, POLLIN, 0};
		int ready = poll(&entry, 1, (int)left);
		if (ready < 0 && errno == EINTR)
			continue;
		if (ready <= 0)
			return false;
		char buffer[256];
		ssize_t count = read(fReadyFd, buffer, sizeof(buffer));
		if (count < 0 && errno == EINTR)
			continue;
		if (count <= 0)
			return false;
		fPending.append(buffer, count);
	}
}


void
ChildProcess::_Reap(int status)
{
	// A child killed by SIGKILL (9) gives 137.
	fExitStatus = WIFEXITED(status) ? WEXITSTATUS(status)
									: 128 + WTERMSIG(status);
	// Forgetting the id keeps later signals from reaching an unrelated process that was given the
	// same number.
	fPid = -1;
}


bool
ChildProcess::Running()
{
	if (fPid <= 0)
		return false;
	int status;
	pid_t result = waitpid(fPid, &status, WNOHANG);
	if (result == fPid) {
		_Reap(status);
		return false;
	}
	return true;
}


bool
ChildProcess::WaitForExit(int seconds)
{
	auto deadline = std::chrono::steady_clock::now()
		+ std::chrono::seconds(seconds);
	while (Running()) {
		if (std::chrono::steady_clock::now() >= deadline)
			return false;
		struct timespec pause = {0, 10 * 1000 * 1000};
		nanosleep(&pause, nullptr);
	}
	return true;
}


void
ChildProcess::Stop()
{
	if (!Running())
		return;
	kill(fPid, SIGTERM);
	if (WaitForExit(5))
		return;
	kill(fPid, SIGKILL);
	int status = 0;
	while (waitpid(fPid, &status, 0) < 0 && errno == EINTR) {
	}
	_Reap(status);
}
