#ifndef HOST_X11_X11_THREAD_H
#define HOST_X11_X11_THREAD_H

#include <pthread.h>
#include <signal.h>

#include <stdint.h>

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

#include <X11/Xlib.h>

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


// What a connection's thread shares with the threads that hand it work: a
// queue of commands, an eventfd that wakes the thread when one is queued,
// and whether the connection has gone. Run() is the thread's loop: it
// sleeps in poll() on the eventfd and the connection, runs the commands and
// hands the X events to the owner.
class ConnectionLoop {
public:
	enum {
		// A wake-up that the thread has not taken yet is not written again.
		kCoalesceWakeUps = 1 << 0,
		// Once the connection is dead, nothing more is run: not the rest of
		// the queued commands, not the rest of the pending events.
		kStopOnceDead = 1 << 1
	};

	ConnectionLoop(::Display* display, uint32_t flags);
	~ConnectionLoop();
	ConnectionLoop(const ConnectionLoop&) = delete;
	ConnectionLoop& operator=(const ConnectionLoop&) = delete;

	// From any thread: runs `command` on the connection's thread. False,
	// and nothing queued, once the connection is dead.
	bool Enqueue(std::function<void()> command);

	bool IsDead() const { return fDead; }
	// True when the connection was dead already.
	bool SetDead() { return fDead.exchange(true); }
	// Forgets the commands queued and not run yet.
	void DropCommands();

	// On the connection's thread, until the connection is dead or poll()
	// fails.
	void Run(const std::function<void(XEvent& event)>& handleEvent);

private:
	void _Wake();
	void _RunCommands();
	bool _Stopped() const;

	::Display* fDisplay;
	const uint32_t fFlags;
	const int fWakeFd;
	std::atomic<bool> fDead;
	std::atomic<bool> fWoken;

	std::mutex fQueueLock;
	std::deque<std::function<void()>> fQueue;
};

} // namespace BPrivate

#endif
