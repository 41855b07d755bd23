#ifndef CDDB_BUFFERS_H
#define CDDB_BUFFERS_H

// Sizes of the lookup dialogue's working buffers.
enum {
	kCommandSize = 4096,
	// Text bytes; the reply buffer has room for one more, the NUL.
	kReplySize = 4096,
	// One reply line holds at most kLineSize - 1 characters.
	kLineSize = 1024
};

// What the reply buffer holds after an exchange to which the server sent
// nothing.
const char* const kNoAnswer = "no answer";

#endif
