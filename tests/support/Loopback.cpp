#include "Loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

sockaddr_in
loopback(uint16_t port)
{
	sockaddr_in address = {};
	address.sin_family = AF_INET;
	address.sin_port = htons(port);
	address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	return address;
}

} // namespace


int
listen_on_loopback(uint16_t* port, int backlog)
{
	int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
	if (fd < 0)
		return -1;
	// Port 0 lets the kernel choose; getsockname() then writes the chosen port into address.
	sockaddr_in address = loopback(0);
	socklen_t length = sizeof(address);
	if (bind(fd, (sockaddr*)&address, sizeof(address)) != 0
		|| listen(fd, backlog) != 0
		|| getsockname(fd, (sockaddr*)&address, &length) != 0) {
		close(fd);
		return -1;
	}
	*port = ntohs(address.sin_port);
	return fd;
}


uint16_t
free_port()
{
	uint16_t port = 0;
	int fd = listen_on_loopback(&port);
	if (fd < 0)
		return 0;
	close(fd);
	return port;
}


bool
accepts_connections(uint16_t port)
{
	int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
	if (fd < 0)
		return false;
	sockaddr_in address = loopback(port);
	// The kernel completes the connection from the listen backlog, so this succeeds before the
	// server calls accept().
	bool connected = connect(fd, (sockaddr*)&address, sizeof(address)) == 0;
	close(fd);
	return connected;
}
