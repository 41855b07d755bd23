/*
 * Wraps the POSIX socket calls and turns errno into status codes. Connecting resolves the host,
 * then tries its addresses in turn on the one socket, in non-blocking mode, until one answers or a
 * time-out runs out. Sending and receiving return either a byte count or a status code in one
 * int32, and begin again when a signal interrupts them.
 */
#include "host/Sockets.h"

#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include "host/Clock.h"
#include "host/FileDescriptors.h"
#include "host/HostFaults.h"
#include "host/HostStatus.h"

namespace {

// Waits for a non-blocking connect to finish.
status_t
finish_connect(int socket, bigtime_t timeout)
{
	status_t status = host_fd_wait(socket, true, timeout);
	if (status != B_OK)
		return status;
	// Being writable only means that the attempt is over; whether it succeeded stands in SO_ERROR.
	int error = 0;
	socklen_t length = sizeof(error);
	if (getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
		return status_from_last_errno();
	return status_from_errno(error);
}

// A receive or send time-out and a non-blocking socket both give EAGAIN.
status_t
status_from_again(int socket)
{
	int flags = fcntl(socket, F_GETFL);
	return flags >= 0 && (flags & O_NONBLOCK) != 0 ? B_WOULD_BLOCK
												   : B_TIMED_OUT;
}

} // namespace


status_t
host_socket_open(int family, int type, int protocol, int* result)
{
	// Close-on-exec is set from the start, so that a program started meanwhile by another thread
	// does not inherit the socket.
	int fd = ::socket(family, type | SOCK_CLOEXEC, protocol);
	if (fd < 0)
		return status_from_last_errno();
	*result = fd;
	return B_OK;
}


void
host_socket_close(int socket)
{
	if (socket >= 0)
		::close(socket);
}


status_t
host_socket_connect(int socket, int family, int type, const char* hostname,
	int port, bigtime_t timeout)
{
	if (hostname == nullptr || port < 0 || port > 65535)
		return B_BAD_VALUE;

	// A fault set for this point ends the call before the socket is touched.
	status_t forced = host_fault(kHostSocketConnect);
	if (forced != B_OK)
		return forced;

	struct addrinfo hints;
	memset(&hints, 0, sizeof(hints));
	hints.ai_family = family;
	hints.ai_socktype = type;
	// The port is passed as digits, so no service name is looked up.
	hints.ai_flags = AI_NUMERICSERV;
	char service[16];
	snprintf(service, sizeof(service), "%d", port);
	struct addrinfo* addresses = nullptr;
	int error = getaddrinfo(hostname, service, &hints, &addresses);
	if (error != 0) {
		// With EAI_SYSTEM the real cause is in errno.
		if (error == EAI_SYSTEM)
			return status_from_last_errno();
		return error == EAI_MEMORY ? B_NO_MEMORY : B_NAME_NOT_FOUND;
	}

	// Connect without blocking so that the time-out applies, then put the
	// socket back as it was.
	int flags = fcntl(socket, F_GETFL);
	if (flags < 0 || fcntl(socket, F_SETFL, flags | O_NONBLOCK) != 0) {
		status_t status = status_from_last_errno();
		freeaddrinfo(addresses);
		return status;
	}

	status_t status = B_NAME_NOT_FOUND;
	for (struct addrinfo* address = addresses; address != nullptr;
		 address = address->ai_next) {
		if (::connect(socket, address->ai_addr, address->ai_addrlen) == 0) {
			status = B_OK;
			break;
		}
		if (errno != EINPROGRESS) {
			status = status_from_last_errno();
			continue;
		}
		// Each address gets the full time-out, but the first to use it up ends the search; after a
		// refusal the next address is tried.
		status = finish_connect(socket, timeout);
		if (status == B_OK || status == B_TIMED_OUT)
			break;
	}
	freeaddrinfo(addresses);

	// The caller's blocking mode comes back on success and failure alike; an earlier error is
	// reported in preference to one from here.
	if (fcntl(socket, F_SETFL, flags) != 0 && status == B_OK)
		status = status_from_last_errno();
	return status;
}


status_t
host_socket_set_timeout(int socket, bigtime_t timeout)
{
	// A zero timeval means "wait for ever" to the socket: a time-out that
	// has run out becomes the shortest one instead.
	struct timeval value = {0, 0};
	if (timeout != kHostForever) {
		if (timeout < 1)
			timeout = 1;
		// 2500000 microseconds become 2 seconds and 500000 microseconds.
		value.tv_sec = timeout / 1000000;
		value.tv_usec = timeout % 1000000;
	}
	if (setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &value, sizeof(value)) != 0
		|| setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &value, sizeof(value))
			!= 0) {
		return status_from_last_errno();
	}
	return B_OK;
}


int32
host_socket_send(int socket, const void* buffer, size_t size, int flags)
{
	status_t forced = host_fault(kHostSocketSend);
	if (forced != B_OK)
		return forced;
	while (true) {
		// Without MSG_NOSIGNAL a peer that has gone would raise SIGPIPE, which ends the process by
		// default; with it the call fails with EPIPE. Fewer than `size` bytes may be sent.
		ssize_t sent = ::send(socket, buffer, size, flags | MSG_NOSIGNAL);
		if (sent >= 0)
			return (int32)sent;
		if (errno == EINTR)
			continue;
		return errno == EAGAIN ? status_from_again(socket)
							   : status_from_last_errno();
	}
}


int32
host_socket_receive(int socket, void* buffer, size_t size, int flags)
{
	while (true) {
		// On a stream, 0 means that the peer has finished sending.
		ssize_t received = ::recv(socket, buffer, size, flags);
		if (received >= 0)
			return (int32)received;
		if (errno == EINTR)
			continue;
		return errno == EAGAIN ? status_from_again(socket)
							   : status_from_last_errno();
	}
}


status_t
host_socket_set_nonblocking(int socket, bool enable)
{
	int flags = fcntl(socket, F_GETFL);
	if (flags < 0)
		return status_from_last_errno();
	// Changes this one bit and keeps the other status flags.
	flags = enable ? flags | O_NONBLOCK : flags & ~O_NONBLOCK;
	return fcntl(socket, F_SETFL, flags) == 0 ? B_OK : status_from_last_errno();
}


status_t
host_socket_set_reuse_address(int socket, bool enable)
{
	int value = enable ? 1 : 0;
	return setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &value, sizeof(value))
			== 0
		? B_OK
		: status_from_last_errno();
}
