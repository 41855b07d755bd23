#ifndef CDDB_CONNECTION_H
#define CDDB_CONNECTION_H

#include <NetEndpoint.h>
#include <String.h>

namespace BPrivate {
struct host_tls_connection;
struct host_tls_session;
} // namespace BPrivate

// One connection of the CDDB transport: a stream to the server, the SOCKS
// firewall or the HTTP proxy, with TLS over it once StartTls succeeded. Send
// and Receive go through TLS then; the time-out set here bounds each call.
class CddbConnection {
public:
	CddbConnection();
	// Over an endpoint of the caller's making, which it takes over.
	explicit CddbConnection(BNetEndpoint* endpoint);
	~CddbConnection();

	BNetEndpoint& Endpoint() { return *fEndpoint; }

	// Asks the HTTP proxy this is connected to for a tunnel to
	// authority ("host:port"). B_OK once the proxy said yes; B_NOT_ALLOWED
	// with its status line's code and reason in status when it refused;
	// B_TIMED_OUT when the deadline passed or lookups were cut short; another
	// error when the connection broke.
	status_t OpenTunnel(const BString& authority, const BString& headers,
		bigtime_t deadline, BString* status);

	// The TLS handshake with host, resuming the session when one is given.
	// B_NOT_ALLOWED when the certificate was refused, B_BAD_DATA when the
	// peer does not speak TLS, both with the reason in problem; B_TIMED_OUT
	// as above.
	status_t
	StartTls(const char* host, const BPrivate::host_tls_session* resume,
		bigtime_t deadline, BString* problem);
	bool IsSecure() const { return fTls != NULL; }
	// Whether the handshake resumed the given session.
	bool Resumed() const;
	// What a later connection to the same server resumes; the caller frees
	// it (host_tls_session_free). NULL without TLS.
	BPrivate::host_tls_session* TakeSession();

	int32 Send(const void* buffer, size_t size);
	// MSG_PEEK in flags leaves the bytes to be received again.
	int32 Receive(void* buffer, size_t size, int flags = 0);
	void SetTimeout(bigtime_t timeout) { fEndpoint->SetTimeout(timeout); }

	// Ends TLS with a goodbye and closes the stream.
	void Close();

private:
	CddbConnection(const CddbConnection&) = delete;
	CddbConnection& operator=(const CddbConnection&) = delete;

	// The time left before the deadline given to the socket, at most one
	// cut-short slice; false when it is up or lookups are cut short.
	bool _TimeLeft(bigtime_t deadline);

	BNetEndpoint* fEndpoint;
	BPrivate::host_tls_connection* fTls;
};

#endif
