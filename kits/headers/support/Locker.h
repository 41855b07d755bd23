#ifndef _LOCKER_H
#define _LOCKER_H

#include <OS.h>

// A recursive lock: the thread that holds it may lock it again, and must
// unlock it as often as it locked it.
class BLocker {
public:
							BLocker();
							BLocker(const char* name);
							BLocker(bool benaphoreStyle);
							BLocker(const char* name, bool benaphoreStyle);
	virtual					~BLocker();

	[[nodiscard]] status_t	InitCheck() const;

	bool					Lock();
	// B_TIMED_OUT when the lock was not had within the time-out.
	[[nodiscard]] status_t	LockWithTimeout(bigtime_t timeout);
	void					Unlock();

	thread_id				LockingThread() const;
	bool					IsLocked() const;
	int32					CountLocks() const;
	int32					CountLockRequests() const;

private:
							BLocker(const BLocker&) = delete;
	BLocker&				operator=(const BLocker&) = delete;

	struct Impl;
	Impl*					fImpl;
};

#endif
