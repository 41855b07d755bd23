#ifndef APP_LOOPER_PORT_H
#define APP_LOOPER_PORT_H

// A looper's port and lock. They live apart from the looper object and are
// shared with every messenger that resolves the port's id, so a looper can
// be deleted while others still hold its address: they find the port
// closed and get an error instead of a dangling pointer.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include <OS.h>

class BLooper;
class BMessage;

namespace BPrivate {

class LooperPort {
public:
	LooperPort(BLooper* looper, int32 capacity);
	~LooperPort();

	// Makes a port for the looper and enters it in the process's list.
	static std::shared_ptr<LooperPort> Create(BLooper* looper, int32 capacity);
	// NULL when there is no such port (any more).
	static std::shared_ptr<LooperPort> Find(port_id id);
	static std::shared_ptr<LooperPort> ForLooper(const BLooper* looper);
	static BLooper* LooperForThread(thread_id thread);
	// Every open port, in the order they were made (the desktop's
	// scripting lists the windows among their loopers).
	static std::vector<std::shared_ptr<LooperPort>> All();

	port_id Id() const { return fId; }

	// Queues the message, taking ownership on success only. B_BAD_PORT_ID
	// once closed; B_WOULD_BLOCK or B_TIMED_OUT when full, where the
	// looper's own thread never waits. `force` ignores the capacity.
	[[nodiscard]] status_t
	Write(BMessage* message, bigtime_t timeout, bool force = false);
	// The next message, waiting for one; NULL once the port is closed.
	// With `pulseDue`, a pulse that is due comes first: NULL with
	// *pulseDue set.
	BMessage* Read(bool* pulseDue = nullptr);
	// The looper's pulse, timed by the reader's own wait so that a pulse
	// costs one wake-up: every `rate` from now while above zero, none at
	// zero. A reader that is late gets one pulse, not those it missed.
	void SetPulse(bigtime_t rate);
	bool IsMessageWaiting() const;

	void SetReader(thread_id thread);
	thread_id Reader() const;

	// Closes the port: writers and lockers get errors from now on, the
	// looper is forgotten and the port leaves the list. The queued messages
	// are handed back for the caller to delete.
	std::deque<BMessage*> Close();
	bool IsClosed() const;
	// The looper while the port is open.
	BLooper* Looper() const;

	// The looper's recursive lock. B_BAD_VALUE once the port is closed.
	// Waiting threads get it in the order they asked, so a looper that is
	// never idle cannot keep it from them by taking it again at once.
	[[nodiscard]] status_t Lock(bigtime_t timeout);
	void Unlock();
	// Gives up every lock the calling thread holds; answers how many.
	int32 UnlockFully();
	thread_id LockingThread() const;
	int32 CountLocks() const;

private:
	// Hands the lock to the first waiting thread, or frees it. fLock held.
	void _PassLock();

	mutable std::mutex fLock;
	std::condition_variable fReadable;
	std::condition_variable fWritable;
	std::condition_variable fLockFree;
	std::deque<BMessage*> fQueue;
	BLooper* fLooper;
	port_id fId;
	int32 fCapacity;
	thread_id fReader;
	thread_id fOwner;
	int32 fOwnerCount;
	std::deque<thread_id> fLockWaiters;
	bool fClosed;
	bigtime_t fPulseRate;
	std::chrono::steady_clock::time_point fNextPulse;
};

// Waits on `condition` until `ready()` or the time-out; answers ready().
template <typename Ready>
bool
wait_with_timeout(std::condition_variable& condition,
	std::unique_lock<std::mutex>& guard, bigtime_t timeout, Ready ready)
{
	if (timeout == B_INFINITE_TIMEOUT || timeout < 0) {
		condition.wait(guard, ready);
		return true;
	}
	if (timeout == 0)
		return ready();
	return condition.wait_for(guard, std::chrono::microseconds(timeout), ready);
}

} // namespace BPrivate

#endif
