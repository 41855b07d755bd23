#include "Firewall.h"

#include <stdarg.h>
#include <string.h>

#include <NetEndpoint.h>
#include <OS.h>

// The SOCKS 5 handshake (RFC 1928) with the user-name/password
// sub-negotiation (RFC 1929). Lengths travel in single bytes, so each name
// carries at most 255 bytes; the buffer holds the largest message, a
// user-name/password request with both fields full.

namespace {

const uint8 kSocksVersion = 5;
const uint8 kMethodNone = 0;
const uint8 kMethodUserPassword = 2;
const uint8 kMethodRefused = 255;
const uint8 kAuthVersion = 1;
const uint8 kAuthAccepted = 0;
const uint8 kCommandConnect = 1;
const uint8 kAddressIPv4 = 1;
const uint8 kAddressDomainName = 3;
const uint8 kAddressIPv6 = 4;
const uint8 kReplySucceeded = 0;

const size_t kMaxFieldLength = 255;
const size_t kBufferSize = 3 + 2 * kMaxFieldLength;

// What a connect reply's first five bytes leave to read: the rest of the
// bound address and the two port bytes.
const size_t kIPv4Rest = 4 - 1 + 2;
const size_t kIPv6Rest = 16 - 1 + 2;


// Clears memory that held the password; the writes through a volatile
// pointer cannot be dropped as dead stores.
void
wipe(void* memory, size_t length)
{
	volatile uint8* bytes = (volatile uint8*)memory;
	while (length-- > 0)
		*bytes++ = 0;
}


// One time-out bounds the whole handshake, not each step: a server that
// sends one byte at a time, each just in time, must not hold the caller for
// longer. The endpoint gets its own time-out back at the end.
class Handshake {
public:
	Handshake(BNetEndpoint* endpoint, BString* reason) :
		fEndpoint(endpoint),
		fReason(reason),
		fTimeout(endpoint->Timeout()),
		fDeadline(fTimeout == B_INFINITE_TIMEOUT ? B_INFINITE_TIMEOUT
												 : system_time() + fTimeout)
	{
	}

	~Handshake() { fEndpoint->SetTimeout(fTimeout); }

	// The server's reply said no: records why, closes the endpoint.
	int Refuse(const char* format, ...) __attribute__((format(printf, 2, 3)));
	// The exchange itself broke or made no sense: closes the endpoint.
	int Abandon();

	// Both answer false when the bytes could not be moved, in time.
	bool Send(const uint8* message, size_t length);
	bool Receive(uint8* buffer, size_t length);

private:
	// Gives the endpoint what is left of the time-out; false once it is up.
	bool _TimeLeft();

	BNetEndpoint* fEndpoint;
	BString* fReason;
	bigtime_t fTimeout;
	bigtime_t fDeadline;
};


bool
Handshake::_TimeLeft()
{
	if (fDeadline == B_INFINITE_TIMEOUT)
		return true;
	bigtime_t left = fDeadline - system_time();
	if (left <= 0)
		return false;
	fEndpoint->SetTimeout(left);
	return true;
}


int
Handshake::Refuse(const char* format, ...)
{
	if (fReason != NULL) {
		va_list arguments;
		va_start(arguments, format);
		*fReason = BString::FormatV(format, arguments);
		va_end(arguments);
	}
	fEndpoint->Close();
	return -1;
}


int
Handshake::Abandon()
{
	fEndpoint->Close();
	return -1;
}


bool
Handshake::Send(const uint8* message, size_t length)
{
	size_t sent = 0;
	while (sent < length) {
		if (!_TimeLeft())
			return false;
		int32 result = fEndpoint->Send(message + sent, length - sent, 0);
		if (result <= 0)
			return false;
		sent += result;
	}
	return true;
}


// A reply may arrive in pieces; each piece is only part of what the next
// step needs, so this reads until the whole reply is there.
bool
Handshake::Receive(uint8* buffer, size_t length)
{
	size_t received = 0;
	while (received < length) {
		if (!_TimeLeft())
			return false;
		int32 result = fEndpoint->Receive(buffer + received, length - received,
			0);
		if (result <= 0)
			return false;
		received += result;
	}
	return true;
}

} // namespace


const char*
socks_refusal_text(int code)
{
	switch (code) {
		case 1:
			return "General SOCKS server failure";
		case 2:
			return "Connection not allowed by ruleset";
		case 3:
			return "Network unreachable";
		case 4:
			return "Host unreachable";
		case 5:
			return "Connection refused";
		case 6:
			return "TTL expired";
		default:
			return "unknown error";
	}
}


int
connect_through_firewall(BNetEndpoint* endpoint, const char* firewallHost,
	short firewallPort, const char* user, const char* password,
	const char* host, unsigned short port, BString* reason)
{
	if (endpoint == NULL)
		return -1;
	Handshake handshake(endpoint, reason);

	if (user == NULL)
		user = "";
	const bool authenticate = user[0] != '\0';
	// The password goes only with a user name, also to a server that picks
	// user name and password when they were not offered.
	if (password == NULL || !authenticate)
		password = "";
	if (host == NULL)
		host = "";
	const size_t userLength = strlen(user);
	const size_t passwordLength = strlen(password);
	const size_t hostLength = strlen(host);

	// Refuse up front what the protocol cannot carry, before any traffic.
	if ((authenticate && userLength > kMaxFieldLength)
		|| passwordLength > kMaxFieldLength || hostLength > kMaxFieldLength) {
		return -1;
	}

	// The settings keep the port in 16 signed bits; its bits are the port.
	const uint16 firewallPortNumber = (uint16)firewallPort;
	if (endpoint->Connect(firewallHost, firewallPortNumber) < 0)
		return -1;

	uint8 buffer[kBufferSize];
	size_t length = 0;
	buffer[length++] = kSocksVersion;
	buffer[length++] = authenticate ? 2 : 1;
	buffer[length++] = kMethodNone;
	if (authenticate)
		buffer[length++] = kMethodUserPassword;
	if (!handshake.Send(buffer, length))
		return -1;

	// The version bytes of the replies are not examined.
	if (!handshake.Receive(buffer, 2))
		return -1;
	const uint8 method = buffer[1];
	if (method == kMethodRefused)
		return handshake.Refuse(
			"accepts none of the offered authentication methods");

	// Any other choice than user name and password, normally "none", goes
	// straight on to the connect request.
	if (method == kMethodUserPassword) {
		length = 0;
		buffer[length++] = kAuthVersion;
		buffer[length++] = (uint8)userLength;
		memcpy(buffer + length, user, userLength);
		length += userLength;
		buffer[length++] = (uint8)passwordLength;
		memcpy(buffer + length, password, passwordLength);
		length += passwordLength;
		bool sent = handshake.Send(buffer, length);
		// The password has no business staying on the stack.
		wipe(buffer, length);
		if (!sent)
			return -1;

		if (!handshake.Receive(buffer, 2))
			return -1;
		if (buffer[1] != kAuthAccepted) {
			return handshake.Refuse("refused the user name \"%s\" or its "
									"password",
				user);
		}
	}

	length = 0;
	buffer[length++] = kSocksVersion;
	buffer[length++] = kCommandConnect;
	buffer[length++] = 0;
	buffer[length++] = kAddressDomainName;
	buffer[length++] = (uint8)hostLength;
	memcpy(buffer + length, host, hostLength);
	length += hostLength;
	buffer[length++] = (uint8)(port >> 8);
	buffer[length++] = (uint8)(port & 0xff);
	if (!handshake.Send(buffer, length))
		return -1;

	if (!handshake.Receive(buffer, 5))
		return -1;
	const uint8 reply = buffer[1];
	if (reply != kReplySucceeded) {
		return handshake.Refuse("refused the connection to %s:%u: %s", host,
			(unsigned)port, socks_refusal_text(reply));
	}

	// The bound address and port are of no use here; what is left of them
	// depends on the address type. Of a type without a known length the
	// reply's end cannot be found, and its rest would be taken for the
	// destination's first bytes.
	size_t rest;
	switch (buffer[3]) {
		case kAddressIPv4:
			rest = kIPv4Rest;
			break;
		case kAddressDomainName:
			rest = (size_t)buffer[4] + 2;
			break;
		case kAddressIPv6:
			rest = kIPv6Rest;
			break;
		default:
			return handshake.Abandon();
	}
	if (!handshake.Receive(buffer, rest))
		return handshake.Abandon();
	return 0;
}
