/*
 * Gives processes of one user a private meeting place and a byte channel, and starts, logs and
 * stops the programs that use it. A server makes its runtime folder, holds the lock file and only
 * then listens, because listening removes the socket file it finds. Accepted peers are checked by
 * user id, and reads and writes loop until the full size has passed or an error ends them. A
 * detached program reports readiness through a pipe on its descriptor 3. Log output runs through
 * another pipe into a forked writer process, which stamps and rotates it.
 */
#include "host/LocalSockets.h"

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <pwd.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <Errors.h>

#include "host/Clock.h"
#include "host/FileDescriptors.h"
#include "host/HostStatus.h"

namespace {

// A stream socket and the address of `path` for it; the caller closes it.
status_t
open_local_socket(const char* path, sockaddr_un& address, int* fd)
{
	memset(&address, 0, sizeof(address));
	address.sun_family = AF_UNIX;
	// The path needs room for its terminating zero: sun_path has 108 bytes on Linux, so 107
	// characters fit and 108 are refused. No descriptor has been opened yet on this return.
	if (path == NULL || strlen(path) >= sizeof(address.sun_path))
		return B_NAME_TOO_LONG;
	strcpy(address.sun_path, path);
	*fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
	if (*fd < 0)
		return status_from_last_errno();
	return B_OK;
}


std::string
runtime_folder_path(const char* name)
{
	const char* runtime = getenv("XDG_RUNTIME_DIR");
	// An unset, empty or relative value falls back to /tmp, where the user id keeps users apart:
	// "bar" for uid 1000 becomes /tmp/bar-1000.
	if (runtime != NULL && runtime[0] == '/')
		return std::string(runtime) + "/" + name;
	return std::string("/tmp/") + name + "-" + std::to_string(geteuid());
}


std::string
user_name(uid_t uid)
{
	struct passwd entry;
	struct passwd* found = NULL;
	char buffer[1024];
	// getpwuid_r() answers 0 with `found` NULL for an unknown id, so both are tested. A record too
	// long for the buffer also ends in the bare number.
	if (getpwuid_r(uid, &entry, buffer, sizeof(buffer), &found) == 0
		&& found != NULL)
		return std::string("user ") + found->pw_name + " (uid "
			+ std::to_string(uid) + ")";
	return "uid " + std::to_string(uid);
}


// B_OK for a folder of this user's alone; otherwise, when `problem` is
// given, what is wrong with it, for a person.
status_t
check_private_folder(const std::string& folder, std::string* problem = NULL)
{
	struct stat st;
	// lstat() rather than stat(): a link under this name must be seen as a link, not as the folder
	// it leads to.
	if (lstat(folder.c_str(), &st) != 0) {
		status_t status = status_from_last_errno();
		if (problem != NULL) {
			*problem = "the folder " + folder
				+ " cannot be made: " + strerror_status(status);
		}
		return status;
	}
	// 077 covers the bits of group and others: mode 0700 passes, while 0750 leaves 050 and fails.
	if (S_ISDIR(st.st_mode) && st.st_uid == geteuid()
		&& (st.st_mode & 077) == 0)
		return B_OK;
	if (problem == NULL)
		return B_NOT_ALLOWED;
	if (S_ISLNK(st.st_mode))
		*problem = "the folder " + folder + " is not private: it is a link";
	else if (!S_ISDIR(st.st_mode))
		*problem = "the folder " + folder + " is not private: it is no folder";
	else if (st.st_uid != geteuid()) {
		*problem = "the folder " + folder + " is not private: it belongs to "
			+ user_name(st.st_uid) + ", not to " + user_name(geteuid());
	} else {
		char mode[8];
		snprintf(mode, sizeof(mode), "%04o", (unsigned)(st.st_mode & 07777));
		*problem = "the folder " + folder
			+ " is not private: other users can reach it (mode " + mode + ")";
	}
	return B_NOT_ALLOWED;
}

} // namespace


status_t
host_private_runtime_folder(const char* name, std::string* path)
{
	std::string folder = runtime_folder_path(name);
	// A folder that exists already is no error here; the check that follows judges whatever now
	// stands under the name, whoever made it.
	if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
		return status_from_last_errno();
	status_t status = check_private_folder(folder);
	if (status != B_OK)
		return status;
	*path = folder;
	return B_OK;
}


std::string
host_private_runtime_folder_problem(const char* name)
{
	std::string problem;
	(void)check_private_folder(runtime_folder_path(name), &problem);
	return problem;
}


status_t
host_hold_lock_file(const char* path, int* descriptor)
{
	// Opened without O_TRUNC, since a process that loses the race for the lock must not erase the
	// holder's id. O_NOFOLLOW makes a link at the last part of the path an error.
	int fd = open(path, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
	if (fd < 0)
		return status_from_last_errno();
	// The lock belongs to the open file, so it lasts until the descriptor handed to the caller and
	// its copies are closed.
	if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
		status_t status = errno == EWOULDBLOCK ? B_BUSY
											   : status_from_last_errno();
		close(fd);
		return status;
	}
	// The holder's process id, for a person (or a test) looking for it.
	std::string pid = std::to_string(getpid()) + "\n";
	// Emptied only under the lock, so that a short id leaves no digits of a longer one behind it.
	if (ftruncate(fd, 0) != 0 || pwrite(fd, pid.data(), pid.size(), 0) < 0) {
		status_t status = status_from_last_errno();
		close(fd);
		return status;
	}
	*descriptor = fd;
	return B_OK;
}


status_t
host_local_listen(const char* path, int* _socket)
{
	sockaddr_un address;
	int fd;
	status_t opened = open_local_socket(path, address, &fd);
	if (opened != B_OK)
		return opened;
	// bind() fails on a name that exists, even when nobody listens there any more. The result is
	// ignored because a missing file is just as good.
	unlink(path);
	// The order matters: bind() makes the file, chmod() closes it to others, and connections are
	// possible only after listen().
	if (bind(fd, (sockaddr*)&address, sizeof(address)) != 0
		|| chmod(path, 0600) != 0 || listen(fd, 16) != 0) {
		status_t status = status_from_last_errno();
		close(fd);
		return status;
	}
	*_socket = fd;
	return B_OK;
}


status_t
host_local_accept(int listening, int* connection)
{
	for (;;) {
		int fd = accept4(listening, NULL, NULL, SOCK_CLOEXEC);
		if (fd < 0) {
			if (errno == EINTR || errno == ECONNABORTED)
				continue;
			// On Linux accept fails with EINVAL once the listening socket has been shut down,
			// which is how host_local_shutdown() ends this loop.
			if (errno == EINVAL)
				return B_INTERRUPTED;
			return status_from_last_errno();
		}
		struct ucred peer;
		socklen_t length = sizeof(peer);
		// The kernel noted these credentials when the peer connected. A peer of another user, or
		// one that cannot be identified, is dropped and the loop waits for the next.
		if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0
			|| peer.uid != geteuid()) {
			close(fd);
			continue;
		}
		*connection = fd;
		return B_OK;
	}
}


status_t
host_local_connect(const char* path, int* _socket)
{
	sockaddr_un address;
	int fd;
	status_t opened = open_local_socket(path, address, &fd);
	if (opened != B_OK)
		return opened;
	if (connect(fd, (sockaddr*)&address, sizeof(address)) != 0) {
		status_t status = status_from_last_errno();
		close(fd);
		return status;
	}
	*_socket = fd;
	return B_OK;
}


void
host_local_shutdown(int socket)
{
	// close() would not wake a blocked thread, and would free the number for reuse while that
	// thread still holds it.
	shutdown(socket, SHUT_RDWR);
}


void
host_local_close(int socket)
{
	if (socket >= 0)
		close(socket);
}


status_t
host_local_read(int socket, void* buffer, size_t size, bigtime_t timeout)
{
	char* at = static_cast<char*>(buffer);
	size_t done = 0;
	// The deadline is fixed once, so a peer that sends a byte now and then cannot stretch the
	// wait. A negative timeout means for ever.
	bigtime_t deadline = timeout == kHostForever || timeout < 0
		? kHostForever
		: host_clock_now() + timeout;
	while (done < size) {
		bigtime_t left = deadline == kHostForever ? kHostForever
												  : deadline - host_clock_now();
		if (left != kHostForever && left < 0)
			return B_TIMED_OUT;
		status_t ready = host_fd_wait(socket, false, left);
		if (ready != B_OK)
			return ready;
		ssize_t got = read(socket, at + done, size - done);
		if (got < 0) {
			if (errno == EINTR || errno == EAGAIN)
				continue;
			return status_from_last_errno();
		}
		// `done` tells an end between two messages from one that cuts a message short.
		if (got == 0)
			return done == 0 ? (status_t)B_ENTRY_NOT_FOUND
							 : (status_t)B_IO_ERROR;
		done += got;
	}
	return B_OK;
}


status_t
host_local_write(int socket, const void* buffer, size_t size)
{
	const char* at = static_cast<const char*>(buffer);
	size_t done = 0;
	while (done < size) {
		// A peer that has gone must not end the process with SIGPIPE.
		ssize_t sent = send(socket, at + done, size - done, MSG_NOSIGNAL);
		// send() works on sockets only; a pipe is written with write(), which has no flag against
		// SIGPIPE and relies on the signal being ignored.
		if (sent < 0 && errno == ENOTSOCK)
			sent = write(socket, at + done, size - done);
		if (sent < 0) {
			if (errno == EINTR)
				continue;
			return status_from_last_errno();
		}
		done += sent;
	}
	return B_OK;
}


status_t
host_start_detached(const char* path, const char* const* arguments,
	const char* logPath, int* readyPipe)
{
	// Everything the child needs is ready before the fork: between fork and
	// exec a threaded process may only make plain system calls.
	std::vector<char*> argv;
	// The path becomes argument 0, so `arguments` starts with the first real one; NULL stands for
	// none.
	argv.push_back(const_cast<char*>(path));
	for (int i = 0; arguments != NULL && arguments[i] != NULL; i++)
		argv.push_back(const_cast<char*>(arguments[i]));
	argv.push_back(NULL);

	int pipeEnds[2];
	if (pipe2(pipeEnds, O_CLOEXEC) != 0)
		return status_from_last_errno();

	pid_t child = fork();
	if (child < 0) {
		status_t status = status_from_last_errno();
		close(pipeEnds[0]);
		close(pipeEnds[1]);
		return status;
	}
	if (child == 0) {
		// The intermediate child: a new session, then a grandchild that
		// nobody waits for, adopted by init.
		setsid();
		// This also covers a failed fork (-1). The starter then still gets B_OK and learns of it
		// by the end of file on the ready pipe.
		if (fork() != 0)
			_exit(0);
		sigset_t none;
		// The signal mask survives fork and exec: without this, a caller that blocked the
		// termination signals would start a program deaf to them.
		sigemptyset(&none);
		sigprocmask(SIG_SETMASK, &none, NULL);
		int input = open("/dev/null", O_RDONLY);
		if (input >= 0)
			dup2(input, 0);
		if (logPath != NULL) {
			int log = open(logPath, O_WRONLY | O_CREAT | O_APPEND, 0600);
			if (log >= 0) {
				dup2(log, 1);
				dup2(log, 2);
			}
		}
		dup2(pipeEnds[1], 3);
		// The copy made by dup2() has no close-on-exec flag, but when the pipe end already was 3,
		// dup2() changes nothing and the flag must be cleared by hand.
		fcntl(3, F_SETFD, 0);
		for (int fd = 4; fd < 1024; fd++)
			close(fd);
		execv(path, argv.data());
		// _exit() rather than exit(), which would flush the output buffers copied from the parent
		// a second time.
		_exit(127);
	}
	// A write end left open here would keep the reader from ever seeing the end of the file.
	close(pipeEnds[1]);
	int status;
	// Waits for the intermediate child only, which exits at once; this leaves no zombie.
	while (waitpid(child, &status, 0) < 0 && errno == EINTR)
		;
	*readyPipe = pipeEnds[0];
	return B_OK;
}


status_t
host_read_ready_line(int pipe, std::string* line, bigtime_t timeout)
{
	bigtime_t deadline = timeout == kHostForever ? kHostForever
												 : host_clock_now() + timeout;
	line->clear();
	for (;;) {
		bigtime_t left = deadline == kHostForever ? kHostForever
												  : deadline - host_clock_now();
		// Tested before the call because host_local_read() takes a negative timeout as for ever.
		if (left != kHostForever && left <= 0)
			return B_TIMED_OUT;
		char c;
		// One byte at a time, so that nothing behind the newline is taken from the pipe. An end of
		// file before the newline gives B_ENTRY_NOT_FOUND, with the part read so far in `line`.
		status_t status = host_local_read(pipe, &c, 1, left);
		if (status != B_OK)
			return status;
		if (c == '\n')
			return B_OK;
		*line += c;
	}
}


namespace {

// Blocking and waiting share this set: sigwait() needs its signals blocked, or their default
// action would end the process first.
sigset_t
termination_signals()
{
	sigset_t signals;
	sigemptyset(&signals);
	sigaddset(&signals, SIGTERM);
	sigaddset(&signals, SIGINT);
	sigaddset(&signals, SIGHUP);
	return signals;
}

} // namespace


void
host_block_termination_signals()
{
	sigset_t signals = termination_signals();
	pthread_sigmask(SIG_BLOCK, &signals, NULL);
	signal(SIGPIPE, SIG_IGN);
}


void
host_wait_for_termination()
{
	sigset_t signals = termination_signals();
	int received;
	while (sigwait(&signals, &received) != 0)
		;
}


namespace {

const size_t kLogLineLimit = 4096;


status_t
make_parent_folders(const char* path)
{
	std::string folder = path;
	size_t slash = folder.rfind('/');
	if (slash == std::string::npos || slash == 0)
		return B_OK;
	folder.resize(slash);
	// The parents as well: a fresh account has no ~/.local/state.
	for (size_t at = 1; at <= folder.size(); at++) {
		// For /home/u/logs this makes /home, /home/u and then the whole path. Starting at 1 skips
		// the root.
		if (at == folder.size() || folder[at] == '/') {
			std::string part = folder.substr(0, at);
			if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
				return status_from_last_errno();
		}
	}
	return B_OK;
}


int
open_log(const char* path, off_t* size)
{
	// O_APPEND puts each write at the end, and the size found counts what earlier runs left
	// towards the limit.
	int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
	struct stat st;
	*size = fd >= 0 && fstat(fd, &st) == 0 ? st.st_size : 0;
	return fd;
}


// The log writer's whole life, in a process of its own: lines from
// `input`, stamped, into the file, until every writer has gone. Only
// plain calls: it is a fork of a process whose other threads it lacks.
[[noreturn]] void
write_log(int input, const char* path, off_t limit)
{
	std::string rotated = std::string(path) + ".1";
	off_t size;
	int log = open_log(path, &size);
	std::string line;
	char buffer[4096];
	auto put = [&](bool whole) {
		if (whole)
			line += '\n';
		std::string stamped = host_log_stamp() + line;
		line.clear();
		// With a limit of 1000 and 990 bytes written, a stamped line of 40 goes to a new file. The
		// test for an empty file lets a line longer than the limit be written without rotating for
		// nothing.
		if (size > 0 && size + (off_t)stamped.size() > limit) {
			// The older file is replaced; a failed rename keeps writing on.
			if (rename(path, rotated.c_str()) == 0) {
				// The open descriptor follows the renamed file, so the path must be opened afresh.
				close(log);
				log = open_log(path, &size);
			}
		}
		// A line that cannot be written is lost, but the pipe is still drained; otherwise the
		// program would block once it filled up.
		if (log >= 0 && write(log, stamped.data(), stamped.size()) > 0)
			size += stamped.size();
	};
	for (;;) {
		ssize_t got = read(input, buffer, sizeof(buffer));
		if (got < 0 && errno == EINTR)
			continue;
		if (got <= 0)
			break;
		for (ssize_t i = 0; i < got; i++) {
			if (buffer[i] == '\n') {
				put(true);
				continue;
			}
			line += buffer[i];
			// A line without an end is cut rather than held for ever.
			if (line.size() >= kLogLineLimit)
				put(true);
		}
	}
	if (!line.empty())
		put(true);
	_exit(0);
}

} // namespace


std::string
host_log_stamp()
{
	char stamp[32];
	time_t now = time(NULL);
	struct tm local;
	localtime_r(&now, &local);
	size_t length = strftime(stamp, sizeof(stamp), "%Y-%m-%d %H:%M:%S ",
		&local);
	return std::string(stamp, length);
}


status_t
host_log_output(const char* path, off_t limit, int* formerError)
{
	status_t status = make_parent_folders(path);
	if (status != B_OK)
		return status;
	// Opened once here, so that a file that cannot be written is said now.
	off_t size;
	int probe = open_log(path, &size);
	if (probe < 0)
		return status_from_last_errno();
	close(probe);

	int ends[2];
	if (pipe2(ends, O_CLOEXEC) != 0)
		return status_from_last_errno();
	// Flushed before the fork, so that pending text goes to the old output and is not copied into
	// the child.
	fflush(stdout);
	fflush(stderr);
	pid_t writer = fork();
	if (writer < 0) {
		status = status_from_last_errno();
		close(ends[0]);
		close(ends[1]);
		return status;
	}
	if (writer == 0) {
		// Its own session: a terminal's ^C or hang-up ends the program,
		// and the writer then keeps what the program still says.
		setsid();
		signal(SIGINT, SIG_IGN);
		signal(SIGHUP, SIG_IGN);
		signal(SIGTERM, SIG_IGN);
		dup2(ends[0], 0);
		// Nothing else of the program's stays open here: a ready pipe
		// held by the writer would hide the program's end from its
		// starter.
		int null = open("/dev/null", O_WRONLY);
		if (null >= 0) {
			dup2(null, 1);
			dup2(null, 2);
		}
		for (int fd = 3; fd < 1024; fd++)
			close(fd);
		write_log(0, path, limit);
	}
	// Without a reader left in this process, a write after the writer's death fails instead of
	// blocking on a full pipe.
	close(ends[0]);
	// Must come before dup2() replaces descriptor 2. The copy gets the lowest free number from 3
	// up.
	if (formerError != NULL)
		*formerError = fcntl(2, F_DUPFD_CLOEXEC, 3);
	if (dup2(ends[1], 1) < 0 || dup2(ends[1], 2) < 0) {
		status = status_from_last_errno();
		close(ends[1]);
		return status;
	}
	// The writer ends when the last write end closes. Descriptors 1 and 2 stay open across exec,
	// so programs started from here that inherit them keep it running too.
	close(ends[1]);
	// Standard output on a pipe is fully buffered by default, and lines would reach the log late.
	host_line_buffered_output();
	return B_OK;
}


void
host_line_buffered_output()
{
	setvbuf(stdout, NULL, _IOLBF, 0);
}


std::string
host_kits_folder()
{
	Dl_info info;
	// The address of this very function leads dladdr() to the object that contains it:
	// /opt/a/libx.so gives /opt/a, and a name without a slash gives ".".
	if (dladdr((void*)&host_kits_folder, &info) == 0 || info.dli_fname == NULL)
		return std::string();
	std::string path = info.dli_fname;
	size_t slash = path.rfind('/');
	return slash == std::string::npos ? std::string(".")
									  : path.substr(0, slash);
}
