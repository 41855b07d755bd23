#ifndef CDDB_TIMEOUT_H
#define CDDB_TIMEOUT_H

#include <OS.h>

// How long connecting to the CDDB server (or the proxy), sending the request
// and receiving the whole answer may take; a server that accepts and never
// answers must not hold the lookup looper for ever.
const bigtime_t kCddbTimeout = 20000000;

bigtime_t cddb_timeout();

// For tests that wait for a time-out: sets the time-out used from then on.
void set_cddb_timeout(bigtime_t timeout);

#endif
