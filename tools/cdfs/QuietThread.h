#ifndef CDFS_QUIET_THREAD_H
#define CDFS_QUIET_THREAD_H

#include <signal.h>

#include <thread>
#include <utility>

// A thread of the daemon beside the file system's loop, with every signal
// blocked (as the loop's own workers have them): a termination signal is
// then always taken by the loop's thread, which ends the daemon. Taken by
// another thread, it would leave the loop asleep until the next request.
template <typename... Arguments>
std::thread
start_quiet_thread(Arguments&&... arguments)
{
	struct MaskGuard {
		sigset_t old;
		MaskGuard()
		{
			sigset_t all;
			sigfillset(&all);
			pthread_sigmask(SIG_SETMASK, &all, &old);
		}
		~MaskGuard() { pthread_sigmask(SIG_SETMASK, &old, nullptr); }
	} guard;
	// The new thread starts with the mask in force now.
	return std::thread(std::forward<Arguments>(arguments)...);
}

#endif
