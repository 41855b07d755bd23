/*
 * A blocking IPv4 client over one socket, where -1 means not connected. Connect() drops any
 * earlier connection first, and raw_exchange() runs connect, send and receive in turn on a
 * temporary object.
 */
#include "RawConnection.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const int kSafetySeconds = 30;

} // namespace


RawConnection::~RawConnection()
{
	Close();
}


bool
RawConnection::Connect(const std::string& address, int port)
{
	Close();
	sockaddr_in target = {};
	target.sin_family = AF_INET;
	target.sin_port = htons(port);
	if (inet_pton(AF_INET, address.c_str(), &target.sin_addr) != 1)
		return false;
	fSocket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
	if (fSocket < 0)
		return false;
	// The limit holds for each single send or receive, not for a whole exchange. On Linux the send
	// limit also bounds connect(), so it is set before that.
	timeval limit = {kSafetySeconds, 0};
	setsockopt(fSocket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
	setsockopt(fSocket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
	if (connect(fSocket, (sockaddr*)&target, sizeof(target)) != 0) {
		Close();
		return false;
	}
	return true;
}


bool
RawConnection::Send(const std::string& bytes)
{
	size_t sent = 0;
	while (sent < bytes.size()) {
		// send() may take only part of the bytes, so the loop goes on from where it stopped.
		// MSG_NOSIGNAL makes a closed peer an error here instead of a SIGPIPE that would end the
		// program.
		ssize_t count = send(fSocket, bytes.data() + sent, bytes.size() - sent,
			MSG_NOSIGNAL);
		if (count < 0 && errno == EINTR)
			continue;
		if (count <= 0)
			return false;
		sent += count;
	}
	return true;
}


std::string
RawConnection::ReceiveAll(bool* reset)
{
	std::string answer;
	char buffer[4096];
	if (reset != nullptr)
		*reset = false;
	while (true) {
		ssize_t count = recv(fSocket, buffer, sizeof(buffer), 0);
		if (count < 0 && errno == EINTR)
			continue;
		if (count < 0 && errno == ECONNRESET && reset != nullptr)
			*reset = true;
		// Close, timeout and error all end the loop, and what arrived before is still returned.
		if (count <= 0)
			break;
		answer.append(buffer, count);
	}
	return answer;
}


bool
RawConnection::Readable(int milliseconds)
{
	pollfd entry = {fSocket, POLLIN, 0};
	return poll(&entry, 1, milliseconds) > 0;
}


void
RawConnection::Close()
{
	if (fSocket >= 0)
		close(fSocket);
	// Makes a second Close(), such as the destructor's, do nothing.
	fSocket = -1;
}


std::string
raw_exchange(const std::string& address, int port, const std::string& request)
{
	RawConnection connection;
	if (!connection.Connect(address, port) || !connection.Send(request))
		return "";
	return connection.ReceiveAll();
}
