#ifndef CDDB_RECEIVE_H
#define CDDB_RECEIVE_H

#include <OS.h>
#include <SupportDefs.h>

class CddbConnection;

// How long a full reply buffer waits for one more byte to tell whether the
// answer was cut: a server that has more to say has it under way by then.
const bigtime_t kCutAnswerWait = 200000;

enum receive_result {
	kAnswerComplete, // the server ended the connection, or the buffer is
					 // full and nothing more came
	kAnswerCut,		 // the buffer is full and the server sent more
	kAnswerFailed	 // the time-out ran out, or the connection broke
					 // before any byte arrived
};

// Receives one answer into buffer, at most size bytes, until the server
// ends the connection or the buffer is full; proxies and servers send an
// answer in several pieces, so one receive is not an answer. An error of
// the connection after data (a server that resets instead of closing)
// ends the answer as a close does. Everything must arrive before the
// deadline, and ends at once when lookups are cut short
// (cut_short_lookups); the count received goes to _received in every case.
receive_result receive_answer(CddbConnection& connection, char* buffer,
	int32 size, bigtime_t deadline, int32* _received);

#endif
