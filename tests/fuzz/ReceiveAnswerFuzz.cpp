// Feeds the receive loop of the CDDB transport a server that sends its
// answer in pieces of arbitrary sizes and then ends in one of the ways
// real servers do, through an endpoint that never touches the network.
//
// Input: one byte saying how the server ends (low two bits: 0 closes,
// 1 resets, 2 is still sending when the time is up, 3 keeps the
// connection open without a word), then two bytes (little-endian) per
// piece, its length modulo 5000. The bytes sent follow a fixed pattern.

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include <Errors.h>
#include <NetEndpoint.h>

#include "CddbBuffers.h"
#include "CddbConnection.h"
#include "CddbReceive.h"

namespace {

enum ending {
	kCloses,
	kResets,
	kStillSending,
	kStaysOpen
};


uint8_t
pattern(size_t offset)
{
	return (uint8_t)(offset * 31 + 7);
}


class FakeServer : public BNetEndpoint {
public:
	FakeServer(const std::vector<size_t>& pieces, ending end) :
		fPieces(pieces),
		fEnd(end),
		fPiece(0),
		fInPiece(0),
		fOffset(0),
		fPeeks(0),
		fLongestPeekWait(0)
	{
	}

	int32 Receive(void* buffer, size_t size, int flags) override
	{
		while (fPiece < fPieces.size() && fInPiece == fPieces[fPiece]) {
			fPiece++;
			fInPiece = 0;
		}
		if (fPiece == fPieces.size()) {
			if ((flags & MSG_PEEK) != 0) {
				fPeeks++;
				if (Timeout() > fLongestPeekWait)
					fLongestPeekWait = Timeout();
			}
			switch (fEnd) {
				case kCloses:
					return 0;
				case kResets:
					return B_POSIX_ECONNRESET;
				default:
					return B_TIMED_OUT;
			}
		}
		size_t count = fPieces[fPiece] - fInPiece;
		if (count > size)
			count = size;
		for (size_t i = 0; i < count; i++)
			((uint8_t*)buffer)[i] = pattern(fOffset + i);
		if ((flags & MSG_PEEK) != 0)
			return (int32)count;
		fInPiece += count;
		fOffset += count;
		return (int32)count;
	}

	int32 Peeks() const { return fPeeks; }
	bigtime_t LongestPeekWait() const { return fLongestPeekWait; }

private:
	std::vector<size_t> fPieces;
	ending fEnd;
	size_t fPiece;
	size_t fInPiece;
	size_t fOffset;
	int32 fPeeks;
	bigtime_t fLongestPeekWait;
};

} // namespace


extern "C" int
LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size < 1)
		return 0;
	const ending end = (ending)(data[0] & 3);
	std::vector<size_t> pieces;
	size_t total = 0;
	for (size_t i = 1; i + 1 < size; i += 2) {
		size_t length = (data[i] | (data[i + 1] << 8)) % 5000;
		pieces.push_back(length);
		total += length;
	}

	FakeServer* fake = new FakeServer(pieces, end);
	CddbConnection connection(fake);
	FakeServer& server = *fake;
	char buffer[kReplySize + 1];
	int32 received = -1;
	receive_result result = receive_answer(connection, buffer, kReplySize,
		system_time() + 20000000, &received);

	const size_t expected = total < (size_t)kReplySize ? total : kReplySize;
	if (received < 0 || (size_t)received != expected)
		abort();
	for (int32 i = 0; i < received; i++) {
		if ((uint8_t)buffer[i] != pattern(i))
			abort();
	}

	if (total >= (size_t)kReplySize) {
		// A full buffer is the answer; it was cut exactly when more came,
		// and finding that out does not wait for the time-out.
		if (result
			!= (total > (size_t)kReplySize ? kAnswerCut : kAnswerComplete))
			abort();
		if (server.LongestPeekWait() > kCutAnswerWait)
			abort();
		return 0;
	}
	if (server.Peeks() != 0)
		abort();
	receive_result wanted;
	switch (end) {
		case kCloses:
			wanted = kAnswerComplete;
			break;
		case kResets:
			// A reset after data ends the answer as a close does.
			wanted = total > 0 ? kAnswerComplete : kAnswerFailed;
			break;
		default:
			wanted = kAnswerFailed;
			break;
	}
	if (result != wanted)
		abort();
	return 0;
}
