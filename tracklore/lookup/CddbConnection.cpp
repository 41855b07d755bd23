/*
 * Carries the lookup's bytes over one endpoint, in the clear until a TLS object exists and through
 * that object from then on. For a secure server behind an HTTP proxy the order is connect,
 * OpenTunnel, StartTls, then Send and Receive. The tunnel and handshake loops wait in short
 * slices, so that both the caller's deadline and a cut-short request are noticed between two
 * waits.
 */
#include "CddbConnection.h"

#include <stdlib.h>
#include <string.h>

#include <Errors.h>
#include <OS.h>

#include "CddbBuffers.h"
#include "CddbHttp.h"
#include "CddbTimeout.h"
#include "host/TlsConnection.h"


CddbConnection::CddbConnection() :
	CddbConnection(new BNetEndpoint(SOCK_STREAM))
{
}


CddbConnection::CddbConnection(BNetEndpoint* endpoint) :
	fEndpoint(endpoint),
	fTls(NULL)
{
}


CddbConnection::~CddbConnection()
{
	// TLS runs over the endpoint's socket, so it has to end before the endpoint is deleted.
	Close();
	delete fEndpoint;
}


bool
CddbConnection::_TimeLeft(bigtime_t deadline)
{
	bigtime_t left = deadline - system_time();
	if (left <= 0 || lookups_cut_short())
		return false;
	// With 250 ms left the next call waits 100 ms at most; with 40 ms left it waits 40 ms.
	fEndpoint->SetTimeout(left < kCutShortSlice ? left : kCutShortSlice);
	return true;
}


status_t
CddbConnection::OpenTunnel(const BString& authority, const BString& headers,
	bigtime_t deadline, BString* status)
{
	BString request("CONNECT ");
	request << authority << " HTTP/1.1\r\nHost: " << authority << "\r\n"
			<< headers << "\r\n";
	int32 sent = 0;
	while (sent < request.Length()) {
		if (!_TimeLeft(deadline))
			return B_TIMED_OUT;
		int32 result = Send(request.String() + sent, request.Length() - sent);
		// A time-out here ends one slice only; _TimeLeft decides whether the whole wait is over.
		if (result < 0 && is_time_out(result))
			continue;
		if (result <= 0)
			return result < 0 ? result : B_IO_ERROR;
		sent += result;
	}

	// The proxy's answer ends with its header block; nothing follows until
	// the handshake, so reading in pieces takes no byte of the server's.
	char answer[kReplySize + 1];
	int32 received = 0;
	while (true) {
		answer[received] = '\0';
		if (strstr(answer, "\r\n\r\n") != NULL
			|| strstr(answer, "\n\n") != NULL) {
			break;
		}
		// 4096 bytes without an empty line are refused; the extra byte of the array is for the NUL
		// that strstr needs.
		if (received == kReplySize)
			return B_BAD_DATA;
		if (!_TimeLeft(deadline))
			return B_TIMED_OUT;
		int32 count = fEndpoint->Receive(answer + received,
			kReplySize - received, 0);
		if (count < 0 && is_time_out(count))
			continue;
		if (count <= 0)
			return count < 0 ? count : B_IO_ERROR;
		received += count;
	}

	// "HTTP/1.1 200 Connection established"
	int code;
	if (!read_http_status(answer, &code, status))
		return B_BAD_DATA;
	// Any 2xx code opens the tunnel; a 407 gives 4 here and is a refusal, its text already in
	// status.
	return code / 100 == 2 ? B_OK : B_NOT_ALLOWED;
}


status_t
CddbConnection::StartTls(const char* host,
	const BPrivate::host_tls_session* resume, bigtime_t deadline,
	BString* problem)
{
	status_t status = BPrivate::host_tls_new(fEndpoint->Socket(), host, resume,
		&fTls);
	if (status == B_ENTRY_NOT_FOUND) {
		// Nothing can be trusted, so no certificate can hold.
		fTls = NULL;
		const char* bundle = getenv("SSL_CERT_FILE");
		if (bundle != NULL && bundle[0] != '\0') {
			*problem = "SSL_CERT_FILE names '";
			*problem << bundle << "', from which no certificate can be read";
		} else
			*problem = "the system's trust store holds no certificate";
		return B_NOT_ALLOWED;
	}
	if (status != B_OK) {
		fTls = NULL;
		*problem = strerror_status(status);
		return B_BAD_DATA;
	}
	char text[256];
	while (true) {
		if (!_TimeLeft(deadline))
			return B_TIMED_OUT;
		// Cleared each round, so that problem never receives an earlier round's text or
		// uninitialised bytes.
		text[0] = '\0';
		status = BPrivate::host_tls_handshake(fTls, text, sizeof(text));
		if (!is_time_out(status))
			break;
	}
	if (status != B_OK)
		*problem = text;
	return status;
}


bool
CddbConnection::Resumed() const
{
	return fTls != NULL && BPrivate::host_tls_resumed(fTls);
}


BPrivate::host_tls_session*
CddbConnection::TakeSession()
{
	return fTls != NULL ? BPrivate::host_tls_take_session(fTls) : NULL;
}


int32
CddbConnection::Send(const void* buffer, size_t size)
{
	if (fTls != NULL)
		return BPrivate::host_tls_send(fTls, buffer, size);
	return fEndpoint->Send(buffer, size, 0);
}


int32
CddbConnection::Receive(void* buffer, size_t size, int flags)
{
	if (fTls != NULL) {
		// Of the flags, only MSG_PEEK has a counterpart in the TLS call.
		return BPrivate::host_tls_receive(fTls, buffer, size,
			(flags & MSG_PEEK) != 0);
	}
	return fEndpoint->Receive(buffer, size, flags);
}


void
CddbConnection::Close()
{
	if (fTls != NULL) {
		// The goodbye must not wait on a peer that has gone quiet.
		fEndpoint->SetTimeout(kCutShortSlice);
		BPrivate::host_tls_close(fTls);
		// Makes a second Close, such as the destructor's, skip the TLS part.
		fTls = NULL;
	}
	fEndpoint->Close();
}
