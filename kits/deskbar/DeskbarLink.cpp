#include "deskbar/DeskbarLink.h"

#include <stdlib.h>
#include <string.h>

#include <string>

#include <DataIO.h>
#include <Message.h>
#include <OS.h>

#include "host/Clock.h"
#include "host/FileSystem.h"
#include "host/LocalSockets.h"

namespace BPrivate {

namespace {

const char* const kFolderName = "deskbar";
// How long a client waits for the first byte of a reply.
const bigtime_t kReplyTimeout = 30000000;


void
put_length(char* at, uint32 length)
{
	for (int i = 0; i < 4; i++)
		at[i] = (char)((length >> (8 * i)) & 0xff);
}


uint32
get_length(const char* at)
{
	const unsigned char* bytes = (const unsigned char*)at;
	return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16)
		| ((uint32)bytes[3] << 24);
}


// The host program: beside the kits' library (as built and as installed),
// else the first `deskbar` on the PATH.
std::string
host_program()
{
	std::string beside = host_kits_folder() + "/deskbar";
	struct stat st;
	if (host_stat(beside.c_str(), true, &st) == B_OK)
		return beside;
	const char* path = getenv("PATH");
	std::string list = path != NULL ? path : "";
	size_t start = 0;
	while (start <= list.size()) {
		size_t end = list.find(':', start);
		if (end == std::string::npos)
			end = list.size();
		std::string candidate = list.substr(start, end - start) + "/deskbar";
		if (end > start && candidate[0] == '/'
			&& host_stat(candidate.c_str(), true, &st) == B_OK)
			return candidate;
		start = end + 1;
	}
	return std::string();
}


status_t
start_host()
{
	std::string program = host_program();
	if (program.empty())
		return B_LAUNCH_FAILED_APP_NOT_FOUND;
	const char* arguments[] = {"--notify-ready", NULL};
	int ready;
	status_t status = host_start_detached(program.c_str(), arguments, NULL,
		&ready);
	if (status != B_OK)
		return status;
	// A line once it listens; the end of the pipe when it ended instead
	// (another host came first: that one answers).
	std::string line;
	status = host_read_ready_line(ready, &line, kStartTimeout);
	host_local_close(ready);
	return status == B_ENTRY_NOT_FOUND || status == B_IO_ERROR ? B_OK : status;
}


// Nobody listens on the socket, or there is none.
bool
no_listener(status_t status)
{
	return status == B_ENTRY_NOT_FOUND || status == B_POSIX_ECONNREFUSED;
}


status_t
connect_to_host(bool start, int* socket, bool* started)
{
	*started = false;
	std::string folder;
	status_t status = deskbar_folder(&folder);
	if (status == B_NOT_ALLOWED && start) {
		// The host that would start is refused as well; it says why, on
		// the standard error it shares with this process and in its log.
		(void)start_host();
		return status;
	}
	if (status != B_OK)
		return status;
	std::string path = deskbar_socket_path(folder);
	status = host_local_connect(path.c_str(), socket);
	if (status == B_OK)
		return B_OK;
	if (!start)
		return no_listener(status) ? kDeskbarNoHost : status;
	status = start_host();
	if (status != B_OK)
		return status;
	*started = true;
	return host_local_connect(path.c_str(), socket);
}

} // namespace


status_t
deskbar_folder(std::string* folder)
{
	return host_private_runtime_folder(kFolderName, folder);
}


std::string
deskbar_folder_problem()
{
	return host_private_runtime_folder_problem(kFolderName);
}


std::string
deskbar_socket_path(const std::string& folder)
{
	return folder + "/socket";
}


std::string
deskbar_lock_path(const std::string& folder)
{
	return folder + "/lock";
}


status_t
send_deskbar_message(int socket, const BMessage& message)
{
	ssize_t size = message.FlattenedSize();
	if (size <= 0)
		return B_BAD_VALUE;
	std::string bytes(4 + size, '\0');
	put_length(&bytes[0], (uint32)size);
	status_t status = message.Flatten(&bytes[4], size);
	if (status != B_OK)
		return status;
	return host_local_write(socket, bytes.data(), bytes.size());
}


status_t
receive_deskbar_message(int socket, BMessage* message, size_t limit,
	bigtime_t firstByteTimeout, bigtime_t timeout)
{
	char header[4];
	status_t status = host_local_read(socket, header, 1, firstByteTimeout);
	if (status != B_OK)
		return status;
	// One time for the whole message: a sender that trickles its bytes is
	// let go as one that sends nothing.
	bigtime_t deadline = host_clock_now() + timeout;
	status = host_local_read(socket, header + 1, 3, timeout);
	if (status != B_OK)
		return status;
	uint32 size = get_length(header);
	if (size == 0 || size > limit)
		return B_BAD_DATA;
	std::string bytes(size, '\0');
	bigtime_t left = deadline - host_clock_now();
	if (left <= 0)
		return B_TIMED_OUT;
	status = host_local_read(socket, &bytes[0], size, left);
	if (status != B_OK)
		return status == B_ENTRY_NOT_FOUND ? B_IO_ERROR : status;
	// Read from a stream of exactly the bytes that came: a recorded size
	// that claims more fails instead of reading past them.
	BMemoryIO stream(bytes.data(), bytes.size());
	BMessage received;
	if (received.Unflatten(&stream) != B_OK)
		return B_BAD_DATA;
	*message = received;
	return B_OK;
}


status_t
deskbar_request(const BMessage& request, BMessage* reply, bool start)
{
	int socket;
	bool started;
	status_t status = connect_to_host(start, &socket, &started);
	if (status != B_OK)
		return status;
	if (started) {
		BMessage marked(request);
		// A copy of a fresh request takes any field.
		(void)marked.AddBool("started", true);
		status = send_deskbar_message(socket, marked);
	} else
		status = send_deskbar_message(socket, request);
	if (status == B_OK) {
		status = receive_deskbar_message(socket, reply, kMaxReplySize,
			kReplyTimeout, kReplyTimeout);
	}
	host_local_close(socket);
	if (status == B_OK) {
		int32 result;
		status = reply->FindInt32("status", &result) == B_OK ? result
															 : B_BAD_DATA;
	}
	return status;
}

} // namespace BPrivate
