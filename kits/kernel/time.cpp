#include <OS.h>

#include <errno.h>
#include <time.h>
#include <unistd.h>

#include "host/HostStatus.h"


status_t
snooze(bigtime_t microseconds)
{
	if (microseconds <= 0)
		return B_OK;
	struct timespec request;
	request.tv_sec = microseconds / 1000000;
	request.tv_nsec = (microseconds % 1000000) * 1000;
	// A signal does not cut the sleep short; the rest is slept.
	while (nanosleep(&request, &request) != 0) {
		if (errno != EINTR)
			return status_from_errno(errno);
	}
	return B_OK;
}


bigtime_t
system_time(void)
{
	struct timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	return (bigtime_t)now.tv_sec * 1000000 + now.tv_nsec / 1000;
}


team_id
current_team(void)
{
	return (team_id)getpid();
}
