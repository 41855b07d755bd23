// Walks a CDDB answer line by line as the lookup dialogue does: every line
// fits the line buffer and every call moves on. Then the answer is
// classified as the dialogue classifies it, whose words must fit the line
// buffers they were scanned into; and read as an HTTP answer, whose status
// is three digits and whose texts hold no control character.

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "CDDBLooper.h"
#include "CddbAnswer.h"
#include "CddbBuffers.h"
#include "CddbHttp.h"


extern "C" int
LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	char reply[kReplySize + 1];
	size_t length = size < (size_t)kReplySize ? size : (size_t)kReplySize;
	memcpy(reply, data, length);
	reply[length] = '\0';

	char line[kLineSize];
	const char* position = reply;
	const char* end = reply + strlen(reply);
	while (true) {
		const char* next = CDDBLooper::ReadLine(position, line);
		if (next == line)
			break;
		if (strlen(line) >= (size_t)kLineSize || next <= position
			|| next > end) {
			abort();
		}
		position = next;
	}

	query_answer answer = classify_query_answer(reply, 0x1a2b3c03);
	if (answer.category.Length() >= kLineSize
		|| answer.discId.Length() >= kLineSize) {
		abort();
	}

	int code;
	BString status;
	if (read_http_status(reply, &code, &status)) {
		if (code < 0 || code > 999 || status.Length() >= kLineSize)
			abort();
		for (int32 i = 0; i < status.Length(); i++) {
			if ((unsigned char)status[i] < ' ')
				abort();
		}
	}
	BString location;
	if (find_http_header(reply, "Location", &location)
		&& location.Length() >= kLineSize) {
		abort();
	}
	(void)has_header_end(reply);
	return 0;
}
