/*
 * Keeps a process-wide map from ids to ports, and in each port a bounded message queue, a pulse
 * timer and a recursive lock. Create() enters a port in the map, Write() and Read() pass messages
 * through its queue, and Close() takes it out again and wakes everyone who waits on it. The map
 * and each port have their own mutex; code that needs both takes the map's first. Readers, writers
 * and lockers sleep on separate condition variables and look at fClosed again once awake.
 */
#include "app/LooperPort.h"

#include <algorithm>
#include <map>
#include <vector>

#include <Message.h>

namespace BPrivate {

namespace {

// Never destroyed: loopers still running while the process exits go on
// using it.
struct PortList {
	std::mutex lock;
	std::map<port_id, std::shared_ptr<LooperPort>> ports;
	port_id nextPort = 1;
};

PortList&
port_list()
{
	static PortList* sList = new PortList;
	return *sList;
}

} // namespace


LooperPort::LooperPort(BLooper* looper, int32 capacity) :
	fLooper(looper),
	fId(-1),
	fCapacity(capacity),
	fReader(-1),
	fOwner(-1),
	fOwnerCount(0),
	fClosed(false),
	fPulseRate(0)
{
}


LooperPort::~LooperPort()
{
	// Write() took ownership of these messages. After Close() the queue is empty, as its messages
	// went to Close()'s caller.
	for (BMessage* message : fQueue)
		delete message;
}


std::shared_ptr<LooperPort>
LooperPort::Create(BLooper* looper, int32 capacity)
{
	auto port = std::make_shared<LooperPort>(looper, capacity);
	std::lock_guard<std::mutex> guard(port_list().lock);
	// The id is set before the port enters the map, so Find() cannot hand out a port that still
	// has the constructor's -1.
	port->fId = port_list().nextPort++;
	if (port_list().nextPort <= 0)
		port_list().nextPort = 1;
	port_list().ports[port->fId] = port;
	return port;
}


std::shared_ptr<LooperPort>
LooperPort::Find(port_id id)
{
	std::lock_guard<std::mutex> guard(port_list().lock);
	auto found = port_list().ports.find(id);
	return found == port_list().ports.end() ? nullptr : found->second;
}


std::shared_ptr<LooperPort>
LooperPort::ForLooper(const BLooper* looper)
{
	if (looper == nullptr)
		return nullptr;
	std::lock_guard<std::mutex> guard(port_list().lock);
	for (const auto& entry : port_list().ports) {
		// Compared without touching the port's lock: fLooper only changes
		// from the looper to NULL in Close(), with port_list().lock held.
		if (entry.second->fLooper == looper)
			return entry.second;
	}
	return nullptr;
}


std::vector<std::shared_ptr<LooperPort>>
LooperPort::All()
{
	// The copied pointers keep the ports alive once the lock is released, though a port may be
	// closed by the time the caller gets to it.
	std::lock_guard<std::mutex> guard(port_list().lock);
	std::vector<std::shared_ptr<LooperPort>> all;
	for (const auto& entry : port_list().ports)
		all.push_back(entry.second);
	return all;
}


BLooper*
LooperPort::LooperForThread(thread_id thread)
{
	std::lock_guard<std::mutex> guard(port_list().lock);
	for (const auto& entry : port_list().ports) {
		// SetReader() changes fReader under the port's lock alone, so the list lock is not enough
		// here. Close() takes the two in the same order; the reverse order could deadlock with it.
		std::lock_guard<std::mutex> portGuard(entry.second->fLock);
		if (entry.second->fReader == thread && !entry.second->fClosed)
			return entry.second->fLooper;
	}
	return nullptr;
}


status_t
LooperPort::Write(BMessage* message, bigtime_t timeout, bool force)
{
	std::unique_lock<std::mutex> guard(fLock);
	if (fClosed)
		return B_BAD_PORT_ID;
	if (!force && (int32)fQueue.size() >= fCapacity) {
		// The looper's own thread would wait for itself forever.
		if (fReader == find_thread(NULL))
			return B_WOULD_BLOCK;
		// The wait also ends when the port closes, and Close() empties the queue, so fClosed has
		// to be tested before the result is taken to mean room. With a capacity of 2 and two
		// messages queued, a timeout of 0 gives B_WOULD_BLOCK at once, and one of 5000 gives
		// B_TIMED_OUT after 5 ms without a reader.
		bool room = wait_with_timeout(fWritable, guard, timeout,
			[this] { return fClosed || (int32)fQueue.size() < fCapacity; });
		if (fClosed)
			return B_BAD_PORT_ID;
		if (!room)
			return timeout == 0 ? B_WOULD_BLOCK : B_TIMED_OUT;
	}
	fQueue.push_back(message);
	fReadable.notify_one();
	return B_OK;
}


BMessage*
LooperPort::Read(bool* pulseDue)
{
	if (pulseDue != nullptr)
		*pulseDue = false;
	std::unique_lock<std::mutex> guard(fLock);
	// A wake-up may mean a message, a close, a changed pulse rate, a reached deadline or nothing
	// at all, so each one starts over with all the checks.
	for (;;) {
		if (fClosed)
			return nullptr;
		bool pulsing = pulseDue != nullptr && fPulseRate > 0;
		if (pulsing) {
			auto now = std::chrono::steady_clock::now();
			if (now >= fNextPulse) {
				std::chrono::microseconds rate(fPulseRate);
				// Adding to the old deadline keeps the pulses on their beat. At a rate of 100 ms
				// with a pulse due at 1000, a reader coming at 1030 sets the next for 1100. One
				// coming at 1250 finds 1100 past already and sets 1350, dropping the missed ones.
				fNextPulse += rate;
				if (fNextPulse <= now)
					fNextPulse = now + rate;
				*pulseDue = true;
				return nullptr;
			}
		}
		if (!fQueue.empty()) {
			BMessage* message = fQueue.front();
			fQueue.pop_front();
			fWritable.notify_one();
			return message;
		}
		if (pulsing)
			fReadable.wait_until(guard, fNextPulse);
		else
			fReadable.wait(guard);
	}
}


void
LooperPort::SetPulse(bigtime_t rate)
{
	std::lock_guard<std::mutex> guard(fLock);
	if (rate < 0)
		rate = 0;
	// Setting the same rate again leaves fNextPulse alone; otherwise repeated calls could put the
	// pulse off forever.
	if (rate == fPulseRate)
		return;
	fPulseRate = rate;
	if (rate > 0) {
		fNextPulse = std::chrono::steady_clock::now()
			+ std::chrono::microseconds(rate);
	}
	// A waiting reader sleeps until the old deadline, or without one, and must work out its wait
	// anew.
	fReadable.notify_all();
}


bool
LooperPort::IsMessageWaiting() const
{
	std::lock_guard<std::mutex> guard(fLock);
	return !fQueue.empty();
}


void
LooperPort::SetReader(thread_id thread)
{
	std::lock_guard<std::mutex> guard(fLock);
	fReader = thread;
}


thread_id
LooperPort::Reader() const
{
	std::lock_guard<std::mutex> guard(fLock);
	return fReader;
}


std::deque<BMessage*>
LooperPort::Close()
{
	// A second Close() finds the queue empty and returns nothing, so no message is handed out
	// twice.
	std::deque<BMessage*> pending;
	{
		std::lock_guard<std::mutex> listGuard(port_list().lock);
		std::lock_guard<std::mutex> guard(fLock);
		fClosed = true;
		fLooper = nullptr;
		pending.swap(fQueue);
		// This drops the map's reference. The caller must hold one of its own, as the port is
		// still used below.
		port_list().ports.erase(fId);
	}
	fReadable.notify_all();
	fWritable.notify_all();
	fLockFree.notify_all();
	return pending;
}


bool
LooperPort::IsClosed() const
{
	std::lock_guard<std::mutex> guard(fLock);
	return fClosed;
}


BLooper*
LooperPort::Looper() const
{
	std::lock_guard<std::mutex> guard(fLock);
	return fLooper;
}


status_t
LooperPort::Lock(bigtime_t timeout)
{
	thread_id self = find_thread(NULL);
	std::unique_lock<std::mutex> guard(fLock);
	// Tested before fClosed: a thread that holds the lock can nest it even after the port has
	// closed.
	if (fOwner == self) {
		fOwnerCount++;
		return B_OK;
	}
	if (fClosed)
		return B_BAD_VALUE;
	if (fOwner < 0 && fLockWaiters.empty()) {
		fOwner = self;
		fOwnerCount = 1;
		return B_OK;
	}
	// From here on the thread does not take the lock itself; _PassLock() makes it the owner while
	// it sleeps.
	fLockWaiters.push_back(self);
	(void)wait_with_timeout(fLockFree, guard, timeout,
		[this, self] { return fClosed || fOwner == self; });
	// Ownership counts, not how the wait ended: the lock may be handed over just as the time runs
	// out, and giving up then would leave it held by a thread that does not know.
	if (fOwner == self) {
		if (!fClosed)
			return B_OK;
		// Handed over as the port closed: nobody may hold it any more.
		_PassLock();
		return B_BAD_VALUE;
	}
	// A thread left in the list would later be given the lock with nobody there to release it.
	fLockWaiters.erase(
		std::find(fLockWaiters.begin(), fLockWaiters.end(), self));
	return fClosed ? B_BAD_VALUE : B_TIMED_OUT;
}


void
LooperPort::Unlock()
{
	std::lock_guard<std::mutex> guard(fLock);
	// Unlocking a lock one does not hold is a caller's fault; it must not
	// take the lock from its owner.
	if (fOwner != find_thread(NULL) || fOwnerCount <= 0)
		return;
	if (--fOwnerCount == 0)
		_PassLock();
}


int32
LooperPort::UnlockFully()
{
	std::lock_guard<std::mutex> guard(fLock);
	if (fOwner != find_thread(NULL))
		return 0;
	// Read first, because _PassLock() overwrites the count.
	int32 count = fOwnerCount;
	_PassLock();
	return count;
}


void
LooperPort::_PassLock()
{
	if (fLockWaiters.empty()) {
		fOwner = -1;
		fOwnerCount = 0;
		return;
	}
	// The new owner is entered before it wakes, so the lock is never free in between. If A unlocks
	// while B and C wait, B owns it at once with a count of 1, and A asking again queues behind C.
	fOwner = fLockWaiters.front();
	fOwnerCount = 1;
	fLockWaiters.pop_front();
	// Every waiter checks whether it is the one.
	fLockFree.notify_all();
}


thread_id
LooperPort::LockingThread() const
{
	std::lock_guard<std::mutex> guard(fLock);
	return fOwner;
}


int32
LooperPort::CountLocks() const
{
	std::lock_guard<std::mutex> guard(fLock);
	return fOwnerCount;
}

} // namespace BPrivate
