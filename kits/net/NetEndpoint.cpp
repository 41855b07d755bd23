/*
 * Wraps one host socket as an endpoint that can be closed and connected again. The constructor
 * opens the socket, Close() marks it gone with -1, and Connect() opens a new one when it finds
 * that mark. The time-out asked for outlives the socket, so it is kept apart from the one the
 * socket was last given. Failed transfers leave their code in fLastError for Error() and
 * ErrorStr().
 */
#include <NetEndpoint.h>

#include <netinet/in.h>

#include <Errors.h>

#include "host/Sockets.h"

static_assert(B_INFINITE_TIMEOUT == kHostForever,
	"the host waits for ever on the platform's infinite time-out");


BNetEndpoint::BNetEndpoint(int type) :
	BNetEndpoint(AF_INET, type, 0)
{
}


BNetEndpoint::BNetEndpoint(int family, int type, int protocol) :
	fSocket(-1),
	fFamily(family),
	fType(type),
	fProtocol(protocol),
	fLastError(B_OK),
	fTimeout(B_INFINITE_TIMEOUT),
	fSocketTimeout(-1),
	fInit(B_NO_INIT)
{
	fInit = _Open();
}


BNetEndpoint::~BNetEndpoint()
{
	Close();
}


status_t
BNetEndpoint::_Open()
{
	// A new socket has been given no time-out yet; -1 differs from whatever fTimeout holds, so the
	// next _ApplyTimeout() does not skip it.
	fSocketTimeout = -1;
	status_t status = host_socket_open(fFamily, fType, fProtocol, &fSocket);
	if (status != B_OK) {
		fSocket = -1;
		fLastError = status;
	}
	return status;
}


status_t
BNetEndpoint::InitCheck() const
{
	return fInit;
}


status_t
BNetEndpoint::Connect(const char* hostname, int port)
{
	// A closed endpoint opens a fresh socket, as after construction.
	if (fSocket < 0) {
		fInit = _Open();
		if (fInit != B_OK)
			return fInit;
		if (fTimeout != B_INFINITE_TIMEOUT)
			_ApplyTimeout();
	}
	status_t status = host_socket_connect(fSocket, fFamily, fType, hostname,
		port, fTimeout);
	fLastError = status;
	return status;
}


void
BNetEndpoint::Close()
{
	host_socket_close(fSocket);
	fSocket = -1;
}


int32
BNetEndpoint::Send(const void* buffer, size_t size, int flags)
{
	if (fSocket < 0)
		return fLastError = B_NO_INIT;
	int32 result = host_socket_send(fSocket, buffer, size, flags);
	// Only failures are recorded: a successful transfer leaves an earlier error readable through
	// Error().
	if (result < 0)
		fLastError = result;
	return result;
}


int32
BNetEndpoint::Receive(void* buffer, size_t size, int flags)
{
	if (fSocket < 0)
		return fLastError = B_NO_INIT;
	int32 result = host_socket_receive(fSocket, buffer, size, flags);
	if (result < 0)
		fLastError = result;
	return result;
}


void
BNetEndpoint::SetTimeout(bigtime_t timeout)
{
	// Negative values mean waiting for ever, so fTimeout is never below zero and cannot equal the
	// -1 mark in fSocketTimeout.
	fTimeout = timeout < 0 ? B_INFINITE_TIMEOUT : timeout;
	if (fSocket >= 0)
		_ApplyTimeout();
}


void
BNetEndpoint::_ApplyTimeout()
{
	if (fTimeout == fSocketTimeout)
		return;
	status_t status = host_socket_set_timeout(fSocket, fTimeout);
	if (status != B_OK) {
		fLastError = status;
		// After a failure the socket's setting counts as unknown, so the same time-out is tried
		// again next time.
		fSocketTimeout = -1;
	} else
		fSocketTimeout = fTimeout;
}


bigtime_t
BNetEndpoint::Timeout() const
{
	return fTimeout;
}


int
BNetEndpoint::Socket() const
{
	return fSocket;
}


int
BNetEndpoint::Error() const
{
	return fLastError;
}


const char*
BNetEndpoint::ErrorStr() const
{
	return strerror_status(fLastError);
}


status_t
BNetEndpoint::SetNonBlocking(bool enable)
{
	if (fSocket < 0)
		return B_NO_INIT;
	return host_socket_set_nonblocking(fSocket, enable);
}


status_t
BNetEndpoint::SetReuseAddr(bool enable)
{
	if (fSocket < 0)
		return B_NO_INIT;
	return host_socket_set_reuse_address(fSocket, enable);
}
