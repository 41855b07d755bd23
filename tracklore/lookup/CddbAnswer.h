#ifndef CDDB_ANSWER_H
#define CDDB_ANSWER_H

#include <String.h>
#include <SupportDefs.h>

// What the server's answer to "cddb query" means for the lookup.
enum query_outcome {
	kExactMatch,	 // 200: the disc itself
	kSeveralMatches, // 211: a list of matches follows; the first is read
	kNoMatch,		 // 202, any other code, or no status line at all
	kServerError	 // 433: the server is full
};

struct query_answer {
	query_outcome outcome;
	// The number of the status line; -1 when the line holds none.
	int32 code;
	// For a match, the record that "cddb read" fetches. Both are empty when
	// the answer names no record: a 200 without a category, a 211 without
	// a list.
	BString category;
	BString discId;
};

// Classifies the CDDB text that the transport left in reply. An exact match
// is read under the disc's own id.
query_answer classify_query_answer(const char* reply, uint32 discId);

#endif
