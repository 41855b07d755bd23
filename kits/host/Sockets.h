#ifndef HOST_SOCKETS_H
#define HOST_SOCKETS_H

#include <SupportDefs.h>

#include "host/Clock.h"

// Socket mechanics for the network kit: name resolution and connecting,
// sending and receiving with a time-out (kHostForever waits for ever).
[[nodiscard]] status_t
host_socket_open(int family, int type, int protocol, int* socket);
void host_socket_close(int socket);
[[nodiscard]] status_t host_socket_connect(int socket, int family, int type,
	const char* hostname, int port, bigtime_t timeout);
[[nodiscard]] status_t host_socket_set_timeout(int socket, bigtime_t timeout);
int32 host_socket_send(int socket, const void* buffer, size_t size, int flags);
int32 host_socket_receive(int socket, void* buffer, size_t size, int flags);
[[nodiscard]] status_t host_socket_set_nonblocking(int socket, bool enable);
[[nodiscard]] status_t host_socket_set_reuse_address(int socket, bool enable);

#endif
