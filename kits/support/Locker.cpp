/*
 * Implements a recursive lock on a standard mutex and condition variable. The mutex guards the
 * bookkeeping in Impl and is held just for short sections; the lock itself is the pair of owner
 * and count. Waiters sleep on released until owner goes negative, and the final Unlock() of the
 * holder wakes one of them.
 */
#include <Locker.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>


struct BLocker::Impl {
	std::mutex mutex;
	std::condition_variable released;
	// Negative means nobody holds the lock; count is then 0.
	thread_id owner = -1;
	int32 count = 0;
	int32 waiting = 0;
	std::string name;
};


BLocker::BLocker() :
	BLocker("some BLocker", true)
{
}


BLocker::BLocker(const char* name) :
	BLocker(name, true)
{
}


BLocker::BLocker(bool benaphoreStyle) :
	BLocker("some BLocker", benaphoreStyle)
{
}


BLocker::BLocker(const char* name, bool /*benaphoreStyle*/) :
	fImpl(new Impl)
{
	fImpl->name = name != nullptr ? name : "";
}


BLocker::~BLocker()
{
	delete fImpl;
}


status_t
BLocker::InitCheck() const
{
	return B_OK;
}


bool
BLocker::Lock()
{
	return LockWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}


status_t
BLocker::LockWithTimeout(bigtime_t timeout)
{
	thread_id self = find_thread(nullptr);
	std::unique_lock<std::mutex> guard(fImpl->mutex);
	// A nested call by the holder returns at once, whatever the timeout, and needs its own
	// Unlock().
	if (fImpl->owner == self) {
		fImpl->count++;
		return B_OK;
	}

	auto free = [this] { return fImpl->owner < 0; };
	fImpl->waiting++;
	bool had;
	if (timeout == B_INFINITE_TIMEOUT) {
		fImpl->released.wait(guard, free);
		had = true;
	} else {
		// A timeout of zero or less becomes a zero wait, which tests the predicate and gives up at
		// once.
		had = fImpl->released.wait_for(guard,
			std::chrono::microseconds(timeout > 0 ? timeout : 0), free);
	}
	fImpl->waiting--;
	if (!had)
		return timeout <= 0 ? B_WOULD_BLOCK : B_TIMED_OUT;

	fImpl->owner = self;
	fImpl->count = 1;
	return B_OK;
}


void
BLocker::Unlock()
{
	std::lock_guard<std::mutex> guard(fImpl->mutex);
	// Only the holder may unlock; anybody else's call is a no-op.
	if (fImpl->owner != find_thread(nullptr) || fImpl->count <= 0)
		return;
	if (--fImpl->count == 0) {
		fImpl->owner = -1;
		fImpl->released.notify_one();
	}
}


thread_id
BLocker::LockingThread() const
{
	std::lock_guard<std::mutex> guard(fImpl->mutex);
	return fImpl->owner;
}


bool
BLocker::IsLocked() const
{
	std::lock_guard<std::mutex> guard(fImpl->mutex);
	return fImpl->owner >= 0 && fImpl->owner == find_thread(nullptr);
}


int32
BLocker::CountLocks() const
{
	std::lock_guard<std::mutex> guard(fImpl->mutex);
	return fImpl->count;
}


int32
BLocker::CountLockRequests() const
{
	std::lock_guard<std::mutex> guard(fImpl->mutex);
	// A holder two levels deep with one thread waiting gives 3.
	return fImpl->count + fImpl->waiting;
}
