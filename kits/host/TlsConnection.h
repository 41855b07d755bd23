#ifndef HOST_TLS_CONNECTION_H
#define HOST_TLS_CONNECTION_H

#include <stddef.h>

#include <SupportDefs.h>

namespace BPrivate {

// TLS as a client over a stream socket that is already connected (directly,
// through a SOCKS server or through a proxy's tunnel). The server's
// certificate must chain to a root of the system's trust store, or of the
// bundle that the environment variable SSL_CERT_FILE names when it is set,
// and must name the host; the host also goes out as the server name
// indication. The socket stays the caller's: its time-outs bound every
// call here, and closing it is the caller's.
struct host_tls_connection;

// What an earlier connection to the same server left for resuming its
// session, so that the next handshake costs less.
struct host_tls_session;

// How long a session is offered for resuming, counted from the full
// handshake that verified the server's certificate (resumptions do not
// extend it): past that, the certificate is verified again.
const bigtime_t kHostTlsSessionLifetime = 300000000;

// A connection that has not shaken hands yet; resume may be null. The
// session is offered only when it was made under the same trust store and
// is younger than kHostTlsSessionLifetime. B_ENTRY_NOT_FOUND when the trust
// store (the SSL_CERT_FILE bundle, else the system's) yields no certificate.
[[nodiscard]] status_t host_tls_new(int socket, const char* host,
	const host_tls_session* resume, host_tls_connection** _connection);

// Moves the handshake on. B_OK once it is done; B_TIMED_OUT or B_WOULD_BLOCK
// when the socket's time-out ran out first (call again to go on);
// B_NOT_ALLOWED when the certificate was refused, and B_BAD_DATA when the
// peer does not speak TLS or broke it off, with the reason in problem
// ("certificate has expired").
[[nodiscard]] status_t host_tls_handshake(host_tls_connection* connection,
	char* problem, size_t problemSize);

// Bytes moved, or a negative status (B_TIMED_OUT, B_WOULD_BLOCK when the
// time-out ran out). Receive answers 0 at the end of the peer's data,
// whether or not the peer said so with a close_notify; peek leaves the
// bytes to be received again.
int32
host_tls_send(host_tls_connection* connection, const void* buffer, size_t size);
int32 host_tls_receive(host_tls_connection* connection, void* buffer,
	size_t size, bool peek);

// Whether the handshake resumed an earlier session.
bool host_tls_resumed(const host_tls_connection* connection);

// The session for resuming later, or null; to be freed by the caller. Taken
// best after the peer's answer, which carries what a resumption needs.
host_tls_session* host_tls_take_session(host_tls_connection* connection);
void host_tls_session_free(host_tls_session* session);

// Test hook: the clock that a session's age is read from runs this far
// ahead of the host's monotonic clock.
void host_tls_advance_clock(bigtime_t microseconds);

// Says goodbye without waiting for the peer's, and frees the connection.
void host_tls_close(host_tls_connection* connection);

} // namespace BPrivate

#endif
