// Walks a CDDB answer line by line as the lookup dialogue does: every line
// fits the line buffer, every call moves on, and the status and match words
// are scanned into buffers of the dialogue's sizes.

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "CDDBLooper.h"


extern "C" int
LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	char reply[kReplySize + 1];
	size_t length = size < (size_t)kReplySize
		? size : (size_t)kReplySize;
	memcpy(reply, data, length);
	reply[length] = '\0';

	char line[kLineSize];
	char category[kLineSize];
	char matchId[kLineSize];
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
		int status = -1;
		sscanf(line, "%d %1000s", &status, category);
		sscanf(line, "%1023s %1023s", category, matchId);
		position = next;
	}
	return 0;
}
