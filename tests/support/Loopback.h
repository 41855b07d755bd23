#ifndef LOOPBACK_H
#define LOOPBACK_H

#include <stdint.h>

// Ports on 127.0.0.1 for the tests' own peers and the servers they start.

// A TCP socket bound to a port of the system's choosing on 127.0.0.1 and
// listening, closed on exec; -1 when that fails. The port goes to `port`.
int listen_on_loopback(uint16_t* port, int backlog = 1);

// A port that was free a moment ago: a server started right after takes
// it, and may lose it to another process first, so callers try again when
// the server cannot bind. 0 when no port could be had.
uint16_t free_port();

// True when something accepts a TCP connection on 127.0.0.1:port.
bool accepts_connections(uint16_t port);

#endif
