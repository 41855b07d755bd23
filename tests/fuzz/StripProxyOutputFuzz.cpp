// Removes a proxy's header block from any answer: what is left is the end
// of the answer, NUL-terminated within the reply buffer.

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "CDDBLooper.h"


extern "C" int
LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	char reply[kReplySize + 1];
	size_t length = size < (size_t)kReplySize ? size : (size_t)kReplySize;
	memcpy(reply, data, length);
	reply[length] = '\0';
	char original[kReplySize + 1];
	memcpy(original, reply, length + 1);
	size_t textLength = strlen(original);

	CDDBLooper::StripProxyOutput(reply);

	size_t kept = strlen(reply);
	if (kept > textLength
		|| memcmp(reply, original + textLength - kept, kept) != 0) {
		abort();
	}
	return 0;
}
