#ifndef CDDB_TIMEOUT_H
#define CDDB_TIMEOUT_H

#include <Errors.h>
#include <OS.h>

// How long connecting to the CDDB server (or the proxy), sending the request
// and receiving the whole answer may take; a server that accepts and never
// answers must not hold the lookup looper for ever.
const bigtime_t kCddbTimeout = 20000000;

bigtime_t cddb_timeout();

// Whether a send or receive ended because its time-out ran out.
inline bool
is_time_out(int32 status)
{
	return status == B_TIMED_OUT || status == B_WOULD_BLOCK;
}

// For tests that wait for a time-out: sets the time-out used from then on.
void set_cddb_timeout(bigtime_t timeout);

// Ends the wait of a lookup for the server's answer within kCutShortSlice,
// as if the time-out had run out, and every wait after it until
// cut_short_lookups(false): when the program ends, a lookup waiting on a
// server that hangs must not hold the looper (and so the ending) for the
// whole time-out. Any thread.
const bigtime_t kCutShortSlice = 100000;
void cut_short_lookups(bool cutShort);
bool lookups_cut_short();

#endif
