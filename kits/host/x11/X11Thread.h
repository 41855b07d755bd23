#ifndef HOST_X11_X11_THREAD_H
#define HOST_X11_X11_THREAD_H

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <thread>
#include <utility>

namespace BPrivate {

// Starts the thread that owns an X connection and records its id in
// `thread`, which must live as long as the connection. Writing to a
// connection that the server has closed raises SIGPIPE in the writing
// thread, which would end the process. Blocked here, the write fails and
// Xlib's I/O error handling ends this thread instead (see
// end_connection_thread()).
template <typename Run>
void
start_connection_thread(std::atomic<pthread_t>& thread, Run run)
{
	std::thread([&thread, run = std::move(run)] {
		sigset_t pipe;
		sigemptyset(&pipe);
		sigaddset(&pipe, SIGPIPE);
		pthread_sigmask(SIG_BLOCK, &pipe, NULL);
		thread = pthread_self();
		run();
	}).detach();
}


// Called from an I/O error exit handler: when the connection's own thread
// is the one that hit the error, it ends here rather than going back into
// Xlib with a connection that has gone.
inline void
end_connection_thread(const std::atomic<pthread_t>& thread)
{
	if (pthread_equal(pthread_self(), thread.load()))
		pthread_exit(NULL);
}

} // namespace BPrivate

#endif
