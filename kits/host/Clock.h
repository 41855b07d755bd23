#ifndef HOST_CLOCK_H
#define HOST_CLOCK_H

#include <SupportDefs.h>

// The host's monotonic clock and sleeping, in microseconds.

// The time-out that never runs out, for the host calls that take one.
const bigtime_t kHostForever = INT64_MAX;

// Microseconds since an arbitrary start that never goes back.
bigtime_t host_clock_now();

// Sleeps the whole span: a signal does not cut it short.
[[nodiscard]] status_t host_sleep(bigtime_t microseconds);

#endif
