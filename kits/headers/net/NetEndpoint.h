#ifndef _NETENDPOINT_H
#define _NETENDPOINT_H

#include <sys/socket.h>

#include <OS.h>
#include <SupportDefs.h>

// A socket endpoint that connects by host name and port and sends and
// receives bytes.
class BNetEndpoint {
public:
							BNetEndpoint(int type = SOCK_STREAM);
							BNetEndpoint(int family, int type, int protocol);
	virtual					~BNetEndpoint();

	[[nodiscard]] status_t	InitCheck() const;

	// Connects to a host name or address text and a port: B_OK, or a
	// negative status (B_NAME_NOT_FOUND for an unknown host, the socket's
	// error otherwise, B_TIMED_OUT when the time-out ran out).
	[[nodiscard]] virtual status_t	Connect(const char* hostname, int port);
	virtual void			Close();

	// Bytes moved, or a negative status; Receive answers 0 when the peer
	// closed the connection.
	virtual int32			Send(const void* buffer, size_t size, int flags = 0);
	virtual int32			Receive(void* buffer, size_t size, int flags = 0);

	// Time-out for Connect, Send and Receive, in microseconds; 0 does not
	// wait, B_INFINITE_TIMEOUT (the default) or a negative value waits for
	// ever.
	void					SetTimeout(bigtime_t timeout);
	bigtime_t				Timeout() const;

	int						Socket() const;
	int						Error() const;
	const char*				ErrorStr() const;

	[[nodiscard]] status_t	SetNonBlocking(bool enable = true);
	[[nodiscard]] status_t	SetReuseAddr(bool enable = true);

private:
							BNetEndpoint(const BNetEndpoint&) = delete;
	BNetEndpoint&			operator=(const BNetEndpoint&) = delete;

	[[nodiscard]] status_t	_Open();
	void					_ApplyTimeout();

	int						fSocket;
	int						fFamily;
	int						fType;
	int						fProtocol;
	status_t				fLastError;
	bigtime_t				fTimeout;
	// What the socket was last given, so that an unchanged time-out costs
	// no call; -1 when it was given none.
	bigtime_t				fSocketTimeout;
	status_t				fInit;
};

#endif
