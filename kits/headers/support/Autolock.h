/*
 * Takes the lock in the constructor and gives it back in the destructor, through whichever of the
 * two pointers was set. A failed lock leaves fIsLocked false, so callers check IsLocked() before
 * touching guarded data.
 */
#ifndef _AUTOLOCK_H
#define _AUTOLOCK_H

#include <Locker.h>
#include <Looper.h>

// Holds a BLocker or a BLooper locked for the lifetime of the object.
class BAutolock {
public:
	// The pointer is dereferenced at once, so it must not be null.
	BAutolock(BLocker* locker)
		: fLocker(locker), fLooper(nullptr), fIsLocked(locker->Lock()) {}
	BAutolock(BLocker& locker)
		: fLocker(&locker), fLooper(nullptr), fIsLocked(locker.Lock()) {}
	BAutolock(BLooper* looper)
		: fLocker(nullptr), fLooper(looper), fIsLocked(looper->Lock()) {}
	~BAutolock() { Unlock(); }

	bool IsLocked() const { return fIsLocked; }
	bool Lock()
	{
		if (fIsLocked)
			return true;
		fIsLocked = fLooper != nullptr ? fLooper->Lock() : fLocker->Lock();
		return fIsLocked;
	}
	void Unlock()
	{
		if (!fIsLocked)
			return;
		// A later Unlock(), the destructor's included, then does nothing.
		fIsLocked = false;
		if (fLooper != nullptr)
			fLooper->Unlock();
		else
			fLocker->Unlock();
	}

private:
	BAutolock(const BAutolock&) = delete;
	BAutolock& operator=(const BAutolock&) = delete;

	BLocker* fLocker;
	BLooper* fLooper;
	bool fIsLocked;
};

#endif
