/*
 * Reads CLOCK_MONOTONIC and sleeps with nanosleep, converting between microseconds and timespec.
 */
#include "host/Clock.h"

#include <errno.h>
#include <time.h>

#include "host/HostStatus.h"


bigtime_t
host_clock_now()
{
	struct timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	return (bigtime_t)now.tv_sec * 1000000 + now.tv_nsec / 1000;
}


status_t
host_sleep(bigtime_t microseconds)
{
	if (microseconds <= 0)
		return B_OK;
	struct timespec request;
	request.tv_sec = microseconds / 1000000;
	request.tv_nsec = (microseconds % 1000000) * 1000;
	// An interrupted nanosleep writes the time left back into request, so a retry sleeps only the
	// remainder.
	while (nanosleep(&request, &request) != 0) {
		if (errno != EINTR)
			return status_from_last_errno();
	}
	return B_OK;
}
