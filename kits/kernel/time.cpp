/*
 * Passes sleeping, the clock and the process id through to the host layer.
 */
#include <OS.h>

#include "host/Clock.h"
#include "host/Threads.h"


status_t
snooze(bigtime_t microseconds)
{
	return host_sleep(microseconds);
}


bigtime_t
system_time(void)
{
	return host_clock_now();
}


team_id
current_team(void)
{
	return (team_id)host_process_id();
}
