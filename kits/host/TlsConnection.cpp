#include "host/TlsConnection.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>

#include <atomic>
#include <mutex>
#include <new>
#include <string>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include "host/Clock.h"
#include "host/HostStatus.h"

namespace BPrivate {

struct host_tls_connection {
	SSL* ssl;
	unsigned long generation;
	// When the certificate that the session rests on was verified: the
	// offered session's time until the handshake makes a new one.
	bigtime_t verified;
};

struct host_tls_session {
	SSL_SESSION* session;
	unsigned long generation;
	bigtime_t verified;
};

} // namespace BPrivate

namespace {

using BPrivate::host_tls_connection;
using BPrivate::host_tls_session;

// One context for the process: loading a trust store is what a handshake
// must not pay each time. It is made again when SSL_CERT_FILE names another
// bundle; each change is a new generation, and a session of an older one is
// not resumed, since resuming skips the certificate check.
std::mutex sContextLock;
SSL_CTX* sContext = nullptr;
std::string sContextBundle;
unsigned long sGeneration = 0;
BIO_METHOD* sSocketMethod = nullptr;
std::atomic<bigtime_t> sClockAhead{0};


bigtime_t
session_clock()
{
	return host_clock_now() + sClockAhead.load();
}


// The socket under the connection: send with MSG_NOSIGNAL, so that a peer
// that has gone costs an error and not the process; a time-out of the
// socket asks the caller to try again.
int
socket_write(BIO* bio, const char* data, int size)
{
	int fd = (int)(intptr_t)BIO_get_data(bio);
	BIO_clear_retry_flags(bio);
	ssize_t sent = send(fd, data, size, MSG_NOSIGNAL);
	if (sent < 0 && (errno == EAGAIN || errno == EINTR))
		BIO_set_retry_write(bio);
	return (int)sent;
}


int
socket_read(BIO* bio, char* data, int size)
{
	int fd = (int)(intptr_t)BIO_get_data(bio);
	BIO_clear_retry_flags(bio);
	ssize_t received = recv(fd, data, size, 0);
	if (received < 0 && (errno == EAGAIN || errno == EINTR))
		BIO_set_retry_read(bio);
	return (int)received;
}


long
socket_control(BIO*, int command, long, void*)
{
	return command == BIO_CTRL_FLUSH ? 1 : 0;
}


int
socket_create(BIO* bio)
{
	BIO_set_init(bio, 1);
	return 1;
}


// Under sContextLock.
bool
make_socket_method()
{
	if (sSocketMethod != nullptr)
		return true;
	BIO_METHOD* method = BIO_meth_new(BIO_get_new_index()
			| BIO_TYPE_SOURCE_SINK,
		"host socket");
	if (method == nullptr)
		return false;
	BIO_meth_set_write(method, socket_write);
	BIO_meth_set_read(method, socket_read);
	BIO_meth_set_ctrl(method, socket_control);
	BIO_meth_set_create(method, socket_create);
	sSocketMethod = method;
	return true;
}


// The context for the trust store in force now, with a reference for the
// caller; null when it cannot be made, with B_ENTRY_NOT_FOUND when the
// trust store yields no certificate.
SSL_CTX*
current_context(unsigned long* generation, status_t* status)
{
	*status = B_ERROR;
	const char* bundle = getenv("SSL_CERT_FILE");
	if (bundle != nullptr && bundle[0] == '\0')
		bundle = nullptr;
	std::string wanted = bundle != nullptr ? std::string("file:") + bundle
										   : std::string("system");

	std::lock_guard<std::mutex> lock(sContextLock);
	if (!make_socket_method())
		return nullptr;
	if (sContext == nullptr || sContextBundle != wanted) {
		SSL_CTX* context = SSL_CTX_new(TLS_client_method());
		if (context == nullptr)
			return nullptr;
		// The trust store: the named bundle alone, or the system's (the
		// bundle and the folder of Debian's ca-certificates).
		int loaded = bundle != nullptr
			? SSL_CTX_load_verify_locations(context, bundle, nullptr)
			: SSL_CTX_set_default_verify_paths(context);
		if (loaded != 1
			|| SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION) != 1) {
			SSL_CTX_free(context);
			ERR_clear_error();
			if (loaded != 1)
				*status = B_ENTRY_NOT_FOUND;
			return nullptr;
		}
		SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
		// The key share offered first decides the handshake's cost: X25519
		// costs a fraction of the larger NIST curves, which stay offered.
		(void)SSL_CTX_set1_groups_list(context, "X25519:P-256:P-384:P-521");
		// Records are read as many as have come, not header and body apart:
		// a handshake's flight costs one receive instead of two a record.
		SSL_CTX_set_read_ahead(context, 1);
		// A server that closes after its whole answer without saying so
		// ends the answer as a close of a plain connection does.
		SSL_CTX_set_options(context, SSL_OP_IGNORE_UNEXPECTED_EOF);
		SSL_CTX_set_session_cache_mode(context,
			SSL_SESS_CACHE_CLIENT | SSL_SESS_CACHE_NO_INTERNAL_STORE);
		if (sContext != nullptr)
			SSL_CTX_free(sContext);
		sContext = context;
		sContextBundle = wanted;
		sGeneration++;
	}
	SSL_CTX_up_ref(sContext);
	*generation = sGeneration;
	return sContext;
}


bool
is_address(const char* host)
{
	unsigned char address[16];
	return inet_pton(AF_INET, host, address) == 1
		|| inet_pton(AF_INET6, host, address) == 1;
}


void
copy_problem(char* problem, size_t size, const char* text)
{
	if (problem != nullptr && size > 0)
		snprintf(problem, size, "%s", text);
}


// What the library's error queue says, or the fallback.
void
queue_problem(char* problem, size_t size, const char* fallback)
{
	unsigned long error = ERR_peek_last_error();
	const char* reason = error != 0 ? ERR_reason_error_string(error) : nullptr;
	copy_problem(problem, size, reason != nullptr ? reason : fallback);
	ERR_clear_error();
}

} // namespace


namespace BPrivate {

status_t
host_tls_new(int socket, const char* host, const host_tls_session* resume,
	host_tls_connection** _connection)
{
	if (socket < 0 || host == nullptr || host[0] == '\0'
		|| _connection == nullptr) {
		return B_BAD_VALUE;
	}
	ERR_clear_error();
	unsigned long generation = 0;
	status_t status;
	SSL_CTX* context = current_context(&generation, &status);
	if (context == nullptr)
		return status;
	SSL* ssl = SSL_new(context);
	// The connection holds its own reference.
	SSL_CTX_free(context);
	if (ssl == nullptr)
		return B_NO_MEMORY;

	BIO* bio = BIO_new(sSocketMethod);
	if (bio == nullptr) {
		SSL_free(ssl);
		return B_NO_MEMORY;
	}
	BIO_set_data(bio, (void*)(intptr_t)socket);
	SSL_set_bio(ssl, bio, bio);
	// A handshake's flights and the request are small writes in a row:
	// waiting for each one's acknowledgement would cost a delayed ACK each.
	int on = 1;
	(void)setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));

	// The certificate must name the host: by its DNS name, or by its
	// address when the host is given as one (which goes out as no server
	// name indication).
	X509_VERIFY_PARAM* parameters = SSL_get0_param(ssl);
	bool named;
	if (is_address(host))
		named = X509_VERIFY_PARAM_set1_ip_asc(parameters, host) == 1;
	else {
		X509_VERIFY_PARAM_set_hostflags(parameters,
			X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
		named = SSL_set1_host(ssl, host) == 1
			&& SSL_set_tlsext_host_name(ssl, host) == 1;
	}
	if (!named) {
		SSL_free(ssl);
		ERR_clear_error();
		return B_BAD_VALUE;
	}
	bigtime_t verified = 0;
	if (resume != nullptr && resume->generation == generation
		&& session_clock() - resume->verified < kHostTlsSessionLifetime
		&& SSL_set_session(ssl, resume->session) == 1) {
		verified = resume->verified;
	}
	ERR_clear_error();
	SSL_set_connect_state(ssl);

	host_tls_connection* connection = new (std::nothrow) host_tls_connection;
	if (connection == nullptr) {
		SSL_free(ssl);
		return B_NO_MEMORY;
	}
	connection->ssl = ssl;
	connection->generation = generation;
	connection->verified = verified;
	*_connection = connection;
	return B_OK;
}


status_t
host_tls_handshake(host_tls_connection* connection, char* problem,
	size_t problemSize)
{
	ERR_clear_error();
	errno = 0;
	int result = SSL_do_handshake(connection->ssl);
	if (result == 1) {
		// A full handshake verified the certificate now; a resumed one
		// rests on the verification of the session it resumed.
		if (SSL_session_reused(connection->ssl) != 1)
			connection->verified = session_clock();
		return B_OK;
	}
	int error = SSL_get_error(connection->ssl, result);
	switch (error) {
		case SSL_ERROR_WANT_READ:
		case SSL_ERROR_WANT_WRITE:
			return B_TIMED_OUT;

		case SSL_ERROR_SSL: {
			long verdict = SSL_get_verify_result(connection->ssl);
			if (verdict != X509_V_OK) {
				copy_problem(problem, problemSize,
					verdict == X509_V_ERR_HOSTNAME_MISMATCH
							|| verdict == X509_V_ERR_IP_ADDRESS_MISMATCH
						? "it names another host"
						: X509_verify_cert_error_string(verdict));
				ERR_clear_error();
				return B_NOT_ALLOWED;
			}
			queue_problem(problem, problemSize, "the handshake failed");
			return B_BAD_DATA;
		}

		case SSL_ERROR_SYSCALL:
			copy_problem(problem, problemSize,
				errno != 0 ? strerror(errno)
						   : "the server closed the connection");
			ERR_clear_error();
			return B_BAD_DATA;

		default:
			queue_problem(problem, problemSize, "the handshake failed");
			return B_BAD_DATA;
	}
}


int32
host_tls_send(host_tls_connection* connection, const void* buffer, size_t size)
{
	ERR_clear_error();
	errno = 0;
	size_t written = 0;
	int result = SSL_write_ex(connection->ssl, buffer, size, &written);
	if (result == 1)
		return (int32)written;
	int error = SSL_get_error(connection->ssl, result);
	if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE)
		return B_TIMED_OUT;
	status_t status = error == SSL_ERROR_SYSCALL && errno != 0
		? status_from_errno(errno)
		: B_BAD_DATA;
	ERR_clear_error();
	return status;
}


int32
host_tls_receive(host_tls_connection* connection, void* buffer, size_t size,
	bool peek)
{
	ERR_clear_error();
	errno = 0;
	size_t received = 0;
	int result = peek ? SSL_peek_ex(connection->ssl, buffer, size, &received)
					  : SSL_read_ex(connection->ssl, buffer, size, &received);
	if (result == 1)
		return (int32)received;
	int error = SSL_get_error(connection->ssl, result);
	switch (error) {
		case SSL_ERROR_ZERO_RETURN:
			return 0;
		case SSL_ERROR_WANT_READ:
		case SSL_ERROR_WANT_WRITE:
			return B_TIMED_OUT;
		case SSL_ERROR_SYSCALL: {
			int code = errno;
			ERR_clear_error();
			return code != 0 ? status_from_errno(code) : 0;
		}
		default:
			ERR_clear_error();
			return B_BAD_DATA;
	}
}


bool
host_tls_resumed(const host_tls_connection* connection)
{
	return SSL_session_reused(connection->ssl) == 1;
}


host_tls_session*
host_tls_take_session(host_tls_connection* connection)
{
	SSL_SESSION* session = SSL_get1_session(connection->ssl);
	if (session == nullptr)
		return nullptr;
	if (SSL_SESSION_is_resumable(session) != 1) {
		SSL_SESSION_free(session);
		return nullptr;
	}
	host_tls_session* taken = new (std::nothrow) host_tls_session;
	if (taken == nullptr) {
		SSL_SESSION_free(session);
		return nullptr;
	}
	taken->session = session;
	taken->generation = connection->generation;
	taken->verified = connection->verified;
	return taken;
}


void
host_tls_session_free(host_tls_session* session)
{
	if (session == nullptr)
		return;
	SSL_SESSION_free(session->session);
	delete session;
}


void
host_tls_advance_clock(bigtime_t microseconds)
{
	sClockAhead.store(microseconds);
}


void
host_tls_close(host_tls_connection* connection)
{
	if (connection == nullptr)
		return;
	// Only after a handshake is there anyone to say goodbye to; a peer that
	// has gone makes it fail, which changes nothing here.
	if (SSL_is_init_finished(connection->ssl))
		(void)SSL_shutdown(connection->ssl);
	ERR_clear_error();
	SSL_free(connection->ssl);
	delete connection;
}

} // namespace BPrivate
