#include "CddbReceive.h"

#include <Errors.h>
#include <sys/socket.h>

#include "CddbConnection.h"
#include "CddbTimeout.h"


namespace {

// A full buffer ends the exchange; one more byte within a short wait says
// that the server had more than the buffer holds.
receive_result
full_answer(CddbConnection& connection, bigtime_t deadline)
{
	bigtime_t wait = deadline - system_time();
	if (wait > kCutAnswerWait)
		wait = kCutAnswerWait;
	if (wait <= 0)
		return kAnswerComplete;
	char more;
	connection.SetTimeout(wait);
	return connection.Receive(&more, 1, MSG_PEEK) > 0 ? kAnswerCut
													  : kAnswerComplete;
}

} // namespace


receive_result
receive_answer(CddbConnection& connection, char* buffer, int32 size,
	bigtime_t deadline, int32* _received)
{
	int32 received = 0;
	receive_result result = kAnswerComplete;
	while (true) {
		if (received == size) {
			result = full_answer(connection, deadline);
			break;
		}
		bigtime_t left = deadline - system_time();
		if (left <= 0 || lookups_cut_short()) {
			result = kAnswerFailed;
			break;
		}
		// Waited for in slices, so that a lookup cut short ends soon.
		connection.SetTimeout(left < kCutShortSlice ? left : kCutShortSlice);
		int32 count = connection.Receive(buffer + received, size - received, 0);
		if (count == 0)
			break;
		if (count < 0 && is_time_out(count) && left > kCutShortSlice)
			continue;
		if (count < 0) {
			// A server still sending when the time is up has not finished
			// its answer; one that broke the connection after sending has.
			if (is_time_out(count) || received == 0)
				result = kAnswerFailed;
			break;
		}
		received += count;
	}
	*_received = received;
	return result;
}
