#include "Control.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <Errors.h>

#include "host/Clock.h"
#include "host/VolumeTable.h"

#include "QuietThread.h"

namespace {

// A command is a few words; anything longer is no command.
const size_t kMaxRequest = 64 * 1024;
// How long the tool waits for the daemon's answer (an image is read
// within 30 s).
const int kAnswerSeconds = 60;
// How long a caller may take to send its whole command.
const int kRequestSeconds = 5;
// Commands served at once; more callers are told to try again.
const size_t kMaxConnections = 16;
// Links followed in the volumes folder's path.
const int kMaxLinks = 40;


std::string
errno_text(const std::string& what)
{
	return what + ": " + strerror(errno);
}


// The path with links, ".", ".." and repeated or trailing slashes
// resolved: also for a folder that a dead FUSE daemon left unreachable,
// whose parent is resolved and whose own name is kept.
std::string
canonical_folder(const std::string& path, int depth = 0)
{
	char resolved[PATH_MAX];
	if (realpath(path.c_str(), resolved) != NULL)
		return resolved;
	if (depth > kMaxLinks)
		return path;
	std::string trimmed = path;
	while (trimmed.size() > 1 && trimmed.back() == '/')
		trimmed.pop_back();
	size_t slash = trimmed.rfind('/');
	if (slash == std::string::npos || trimmed == "/")
		return trimmed;
	std::string parent = canonical_folder(slash == 0 ? std::string("/")
													 : trimmed.substr(0, slash),
		depth + 1);
	std::string name = trimmed.substr(slash + 1);
	if (name.empty() || name == ".")
		return parent;
	if (name == "..") {
		size_t up = parent.rfind('/');
		return up == 0 || up == std::string::npos ? std::string("/")
												  : parent.substr(0, up);
	}
	std::string joined = (parent == "/" ? parent : parent + "/") + name;
	ssize_t length = readlink(joined.c_str(), resolved, sizeof(resolved) - 1);
	if (length <= 0)
		return joined;
	std::string target(resolved, length);
	return canonical_folder(target[0] == '/' ? target : parent + "/" + target,
		depth + 1);
}


status_t
make_folders(const std::string& path, mode_t mode)
{
	// Makes each folder from the top down: "/a/b" gives "/a" at position 2 and "/a/b" at 4.
	// Starting at 1 skips the leading slash, which would give an empty name.
	for (size_t at = 1; at <= path.size(); at++) {
		if (at != path.size() && path[at] != '/')
			continue;
		std::string part = path.substr(0, at);
		if (mkdir(part.c_str(), mode) < 0 && errno != EEXIST)
			return B_IO_ERROR;
	}
	return B_OK;
}


// A folder of the user's own that nobody else may enter.
bool
private_folder(const std::string& path, std::string& error)
{
	struct stat st;
	// lstat does not follow a symbolic link, so a link fails the folder test even when it points
	// to a private folder. Mode 0700 passes, 0750 does not.
	if (lstat(path.c_str(), &st) < 0) {
		error = errno_text(path);
		return false;
	}
	if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid()
		|| (st.st_mode & 077) != 0) {
		error = path + " is not a private folder of this user";
		return false;
	}
	return true;
}


uint64
fnv1a(const std::string& text)
{
	// The 64-bit FNV-1a hash: exclusive or first, then a multiplication that wraps modulo 2^64.
	// The tool and the daemon must compute the same value, or they look for different sockets.
	uint64 hash = 14695981039346656037ull;
	for (unsigned char c : text) {
		hash ^= c;
		hash *= 1099511628211ull;
	}
	return hash;
}


bool
socket_address(const std::string& path, struct sockaddr_un& address,
	std::string& error)
{
	memset(&address, 0, sizeof(address));
	address.sun_family = AF_UNIX;
	// A path as long as sun_path is refused too, because one byte must stay for the terminating
	// zero that memset put there.
	if (path.size() >= sizeof(address.sun_path)) {
		error = "the socket path " + path + " is too long";
		return false;
	}
	memcpy(address.sun_path, path.c_str(), path.size());
	return true;
}


bool
write_all(int fd, const char* data, size_t size)
{
	while (size > 0) {
		// MSG_NOSIGNAL turns a peer that has gone into an error return; otherwise SIGPIPE could
		// end the whole process. send may take only part of the data, so the loop moves on by what
		// was written.
		ssize_t written = send(fd, data, size, MSG_NOSIGNAL);
		if (written < 0 && errno == EINTR)
			continue;
		if (written <= 0)
			return false;
		data += written;
		size -= written;
	}
	return true;
}


enum Received {
	kReceiveFailed,
	kReceiveEnded,
	kReceiveMore
};


// Receives what the other end sent into text: kReceiveEnded once it stops
// writing, kReceiveFailed on an error (a blocking receive that timed out
// too) or past the limit.
Received
receive_some(int fd, std::string& text, size_t limit, int flags)
{
	char buffer[4096];
	ssize_t got = recv(fd, buffer, sizeof(buffer), flags);
	if (got < 0) {
		bool again = errno == EINTR
			|| ((flags & MSG_DONTWAIT) != 0 && errno == EAGAIN);
		return again ? kReceiveMore : kReceiveFailed;
	}
	if (got == 0)
		return kReceiveEnded;
	if (text.size() + got > limit)
		return kReceiveFailed;
	text.append(buffer, got);
	return kReceiveMore;
}


// Reads until the other end stops writing; false past the limit.
bool
read_all(int fd, std::string& text, size_t limit)
{
	while (true) {
		Received received = receive_some(fd, text, limit, 0);
		if (received != kReceiveMore)
			return received == kReceiveEnded;
	}
}


// Reads a whole request: until the other end stops writing, within the
// limit and the deadline, or until wake can be read. False if not.
bool
read_request(int fd, int wake, std::string& text, size_t limit)
{
	bigtime_t deadline = host_clock_now() + kRequestSeconds * 1000000LL;
	while (true) {
		bigtime_t left = deadline - host_clock_now();
		if (left <= 0)
			return false;
		struct pollfd fds[2] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
		int ready = poll(fds, 2, (int)((left + 999) / 1000));
		if (ready < 0 && errno == EINTR)
			continue;
		if (ready < 0 || fds[1].revents != 0)
			return false;
		if (ready == 0)
			continue;
		Received received = receive_some(fd, text, limit, MSG_DONTWAIT);
		if (received != kReceiveMore)
			return received == kReceiveEnded;
	}
}


// Whether the other end of a connected socket runs as this user.
bool
same_user(int fd)
{
	// The kernel supplies these credentials, so the answer does not rest on anything the peer
	// sends.
	struct ucred peer;
	socklen_t size = sizeof(peer);
	return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0
		&& peer.uid == geteuid();
}

} // namespace


status_t
daemon_paths(bool create, DaemonPaths& paths, std::string& error)
{
	// The kits pass over a relative folder; the daemon says so.
	const char* setting = getenv("BE_VOLUMES_DIR");
	if (setting != NULL && setting[0] != '\0' && setting[0] != '/') {
		error = std::string("BE_VOLUMES_DIR is '") + setting
			+ "', which is no absolute path";
		return B_BAD_VALUE;
	}
	std::string volumes = host_volumes_folder();
	if (volumes.empty() || volumes[0] != '/') {
		error = "no volumes folder (HOME is not set)";
		return B_BAD_VALUE;
	}
	// Spelt another way ("/", "..", a link), the folder is the same, and so
	// are its daemon's state and socket.
	paths.volumes = canonical_folder(volumes);
	if (create && make_folders(paths.volumes, 0755) != B_OK) {
		error = errno_text("cannot make the volumes folder " + paths.volumes);
		return B_IO_ERROR;
	}

	const char* runtime = getenv("XDG_RUNTIME_DIR");
	if (runtime != NULL && runtime[0] == '/')
		paths.state = std::string(runtime) + "/tracklore-cdfs";
	else
		paths.state = "/tmp/tracklore-cdfs-" + std::to_string(geteuid());
	if (create && mkdir(paths.state.c_str(), 0700) < 0 && errno != EEXIST) {
		error = errno_text("cannot make " + paths.state);
		return B_IO_ERROR;
	}
	if (create && !private_folder(paths.state, error))
		return B_NOT_ALLOWED;

	char key[32];
	snprintf(key, sizeof(key), "%016llx",
		(unsigned long long)fnv1a(paths.volumes));
	std::string base = paths.state + "/" + key;
	paths.socket = base + ".socket";
	paths.lock = base + ".lock";
	paths.journal = base + ".todo";
	return B_OK;
}


status_t
send_command(const DaemonPaths& paths, const std::vector<std::string>& words,
	int& exitCode, std::string& output, std::string& error)
{
	struct sockaddr_un address;
	if (!socket_address(paths.socket, address, error))
		return B_BAD_VALUE;
	// Only a daemon of this user's hears the command.
	struct stat st;
	if (lstat(paths.state.c_str(), &st) == 0
		&& !private_folder(paths.state, error))
		return B_NOT_ALLOWED;
	int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
	if (fd < 0) {
		error = errno_text("socket");
		return B_IO_ERROR;
	}
	if (connect(fd, (struct sockaddr*)&address, sizeof(address)) < 0) {
		bool absent = errno == ENOENT || errno == ECONNREFUSED;
		error = absent
			? "no cdfs daemon serves " + paths.volumes
				+ " (start its user unit with 'systemctl --user start "
				  "tracklore-cdfs', or run the daemon command)"
			: errno_text("cannot reach the daemon at " + paths.socket);
		close(fd);
		return absent ? (status_t)B_ENTRY_NOT_FOUND : (status_t)B_IO_ERROR;
	}
	if (!same_user(fd)) {
		close(fd);
		error = paths.socket + " is not this user's daemon";
		return B_NOT_ALLOWED;
	}
	struct timeval timeout = {kAnswerSeconds, 0};
	setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
	std::string request;
	for (const std::string& word : words) {
		request += word;
		request += '\0';
	}
	std::string answer;
	bool done = write_all(fd, request.data(), request.size())
		&& shutdown(fd, SHUT_WR) == 0 && read_all(fd, answer, SIZE_MAX);
	close(fd);
	size_t newline = answer.find('\n');
	if (!done || newline == std::string::npos) {
		error = "the daemon did not answer";
		return B_IO_ERROR;
	}
	exitCode = atoi(answer.substr(0, newline).c_str());
	output = answer.substr(newline + 1);
	return B_OK;
}


ControlServer::~ControlServer()
{
	Stop();
}


status_t
ControlServer::Start(const std::string& socketPath, Handler handler,
	std::string& error)
{
	struct sockaddr_un address;
	if (!socket_address(socketPath, address, error))
		return B_BAD_VALUE;
	fSocket = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
	if (fSocket < 0 || pipe2(fWake, O_CLOEXEC) < 0) {
		error = errno_text("socket");
		return B_IO_ERROR;
	}
	// The caller holds the daemon's lock: a socket left there is a dead
	// daemon's.
	unlink(socketPath.c_str());
	if (bind(fSocket, (struct sockaddr*)&address, sizeof(address)) < 0
		|| listen(fSocket, 8) < 0) {
		error = errno_text("cannot listen at " + socketPath);
		return B_IO_ERROR;
	}
	fPath = socketPath;
	fHandler = handler;
	// Its callers' threads are its own, and keep its signal mask.
	fThread = start_quiet_thread(&ControlServer::_Serve, this);
	return B_OK;
}


void
ControlServer::Stop()
{
	if (fThread.joinable()) {
		char byte = 0;
		if (write(fWake[1], &byte, 1) < 0)
			fprintf(stderr, "cdfs: cannot stop the command thread: %s\n",
				strerror(errno));
		fThread.join();
	}
	// The wake-up stays readable: callers still sending are let go, and
	// commands that are being carried out end first.
	std::list<Connection> connections;
	{
		std::lock_guard<std::mutex> lock(fConnectionsLock);
		connections.swap(fConnections);
	}
	for (Connection& connection : connections)
		connection.thread.join();
	if (fSocket >= 0) {
		close(fSocket);
		unlink(fPath.c_str());
	}
	for (int& fd : fWake) {
		if (fd >= 0)
			close(fd);
		fd = -1;
	}
	fSocket = -1;
}


void
ControlServer::_Serve()
{
	while (true) {
		struct pollfd fds[2] = {{fSocket, POLLIN, 0}, {fWake[0], POLLIN, 0}};
		if (poll(fds, 2, -1) < 0) {
			if (errno == EINTR)
				continue;
			fprintf(stderr, "cdfs: waiting for commands: %s\n",
				strerror(errno));
			return;
		}
		if (fds[1].revents != 0)
			return;
		int connection = accept4(fSocket, NULL, NULL, SOCK_CLOEXEC);
		if (connection < 0)
			continue;
		// Each caller has a thread of its own, so that one that is slow to
		// send its command holds up nobody else.
		std::lock_guard<std::mutex> lock(fConnectionsLock);
		for (auto done = fConnections.begin(); done != fConnections.end();) {
			if (!done->done)
				++done;
			else {
				done->thread.join();
				done = fConnections.erase(done);
			}
		}
		if (fConnections.size() >= kMaxConnections) {
			static const char kBusy
				[] = "1\ncdfs: the daemon is busy with other commands; try "
					 "again\n";
			if (send(connection, kBusy, sizeof(kBusy) - 1,
					MSG_NOSIGNAL | MSG_DONTWAIT)
				< 0)
				fprintf(stderr, "cdfs: a caller left before its answer\n");
			close(connection);
			continue;
		}
		fConnections.emplace_back();
		Connection& added = fConnections.back();
		added.thread = std::thread([this, connection, &added] {
			_Answer(connection);
			// The place is free before the caller sees the end.
			added.done = true;
			close(connection);
		});
	}
}


void
ControlServer::_Answer(int connection)
{
	if (!same_user(connection))
		return;
	std::string request;
	if (!read_request(connection, fWake[0], request, kMaxRequest))
		return;
	std::vector<std::string> words;
	for (size_t start = 0; start < request.size();) {
		size_t end = request.find('\0', start);
		if (end == std::string::npos)
			return;
		words.push_back(request.substr(start, end - start));
		start = end + 1;
	}
	std::string output;
	int code = fHandler(words, output);
	std::string answer = std::to_string(code) + "\n" + output;
	// A caller that does not read its answer does not keep the thread.
	struct timeval timeout = {kRequestSeconds, 0};
	if (setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, &timeout,
			sizeof(timeout))
			< 0
		|| !write_all(connection, answer.data(), answer.size()))
		fprintf(stderr, "cdfs: the command's caller left before its answer\n");
}
