// Feeds the SOCKS 5 handshake arbitrary server replies, cut into pieces of
// arbitrary sizes, through an endpoint that never touches the network.
//
// Input: one byte of options (bit 0: offer a user name; bits 1-3: the
// largest piece a receive delivers, 1 to 8, or 0 for whole requests), one
// byte each for the lengths of the destination host name, the user name and
// the password, then the server's bytes.

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include <Errors.h>
#include <NetEndpoint.h>

#include "Firewall.h"

namespace {

class FakeEndpoint : public BNetEndpoint {
public:
	FakeEndpoint(const uint8_t* data, size_t size, size_t piece) :
		fData(data),
		fSize(size),
		fPiece(piece),
		fUsed(0),
		fClosed(false)
	{
	}

	status_t Connect(const char*, int port) override
	{
		return port >= 0 && port <= 65535 ? B_OK : B_BAD_VALUE;
	}

	void Close() override { fClosed = true; }

	int32 Send(const void*, size_t size, int) override
	{
		return fClosed ? B_NO_INIT : (int32)size;
	}

	int32 Receive(void* buffer, size_t size, int) override
	{
		if (fClosed)
			return B_NO_INIT;
		size_t count = size;
		if (fPiece > 0 && count > fPiece)
			count = fPiece;
		if (count > fSize - fUsed)
			count = fSize - fUsed;
		memcpy(buffer, fData + fUsed, count);
		fUsed += count;
		return (int32)count;
	}

	size_t Used() const { return fUsed; }

private:
	const uint8_t* fData;
	size_t fSize;
	size_t fPiece;
	size_t fUsed;
	bool fClosed;
};


// What the server's bytes make of the handshake, worked out independently
// of the code under test: how many of them a successful handshake
// consumes (0 when the bytes cannot succeed), and whether a reply refused.
struct expected_outcome {
	size_t used;
	bool refused;
};


expected_outcome
expected_use(const uint8_t* data, size_t size)
{
	size_t at = 0;
	if (size < 2)
		return {0, false};
	uint8_t method = data[1];
	at = 2;
	if (method == 255)
		return {0, true};
	if (method == 2) {
		if (size < at + 2)
			return {0, false};
		if (data[at + 1] != 0)
			return {0, true};
		at += 2;
	}
	if (size < at + 5)
		return {0, false};
	if (data[at + 1] != 0)
		return {0, true};
	size_t rest = 0;
	switch (data[at + 3]) {
		case 1:
			rest = 5;
			break;
		case 3:
			rest = data[at + 4] + 2;
			break;
		case 4:
			rest = 17;
			break;
		// Where a reply of another address type ends is unknown.
		default:
			return {0, false};
	}
	at += 5 + rest;
	return {at <= size ? at : 0, false};
}

} // namespace


extern "C" int
LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size < 4)
		return 0;
	const bool offerUser = (data[0] & 1) != 0;
	const size_t piece = (data[0] >> 1) & 7;
	const std::string host(data[1], 'h');
	const std::string user(offerUser ? data[2] : 0, 'u');
	// A password that the reason must never show.
	const std::string password = "pw:" + std::string(data[3], 'p');
	data += 4;
	size -= 4;

	FakeEndpoint endpoint(data, size, piece);
	BString reason;
	int result = connect_through_firewall(&endpoint, "socks", 1080,
		user.c_str(), password.c_str(), host.c_str(), 80, &reason);

	if (result != 0 && result != -1)
		abort();
	if (password.size() <= 255 || user.empty()) {
		expected_outcome expected = expected_use(data, size);
		if ((result == 0) != (expected.used != 0))
			abort();
		if (result == 0 && endpoint.Used() != expected.used)
			abort();
		// Only a reply that refused has a reason to tell.
		if ((reason.Length() > 0) != expected.refused)
			abort();
	} else if (result != -1 || reason.Length() > 0 || endpoint.Used() != 0)
		abort();
	if (strstr(reason.String(), "pw:") != NULL)
		abort();
	return 0;
}
