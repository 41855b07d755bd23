/*
 * Checks BLocker with competing threads: four adders raise one shared counter under the lock, and
 * a single thread tries a lock that the test itself holds. The thread functions report through
 * their return value, which wait_for_thread hands back to the test.
 */
#include <Locker.h>

#include <OS.h>

#include <gtest/gtest.h>

#include "TestEnvironment.h"

namespace {

struct Shared {
	BLocker locker;
	int64 counter = 0;
};


int32
add_many(void* data)
{
	Shared* shared = static_cast<Shared*>(data);
	for (int i = 0; i < 20000; i++) {
		shared->locker.Lock();
		// Nested locking by the holder must not block.
		shared->locker.Lock();
		// A plain increment can lose updates when threads overlap, so the total of 4 * 20000 =
		// 80000 depends on the lock keeping the others out.
		shared->counter++;
		shared->locker.Unlock();
		shared->locker.Unlock();
	}
	return B_OK;
}


int32
try_lock(void* data)
{
	BLocker* locker = static_cast<BLocker*>(data);
	// The limit is in microseconds, so the attempt gives up after 20 ms.
	status_t status = locker->LockWithTimeout(20000);
	if (status == B_OK)
		locker->Unlock();
	return status;
}

} // namespace


TEST(LockerTest, ExcludesOtherThreads)
{
	Watchdog watchdog(60);
	Shared shared;
	thread_id threads[4];
	for (thread_id& thread : threads) {
		thread = spawn_thread(add_many, "adder", B_NORMAL_PRIORITY, &shared);
		ASSERT_GT(thread, 0);
		ASSERT_EQ(B_OK, resume_thread(thread));
	}
	for (thread_id thread : threads) {
		status_t result;
		ASSERT_EQ(B_OK, wait_for_thread(thread, &result));
		EXPECT_EQ(B_OK, result);
	}
	EXPECT_EQ(80000, shared.counter);
	EXPECT_EQ(-1, shared.locker.LockingThread());
}


TEST(LockerTest, TimeOutWhileHeldAndOwnership)
{
	Watchdog watchdog(30);
	BLocker locker("test");
	ASSERT_TRUE(locker.Lock());
	EXPECT_TRUE(locker.IsLocked());
	EXPECT_EQ(find_thread(NULL), locker.LockingThread());
	EXPECT_EQ(1, locker.CountLocks());

	// No resume_thread is needed: wait_for_thread also sets a suspended thread going. The test
	// holds the lock during the whole attempt, which must therefore time out.
	thread_id thread = spawn_thread(try_lock, "try", B_NORMAL_PRIORITY,
		&locker);
	status_t result = B_OK;
	ASSERT_EQ(B_OK, wait_for_thread(thread, &result));
	EXPECT_EQ(B_TIMED_OUT, result);

	locker.Unlock();
	EXPECT_FALSE(locker.IsLocked());
	// Unlocking a lock one does not hold changes nothing.
	locker.Unlock();
	EXPECT_EQ(0, locker.CountLocks());

	thread = spawn_thread(try_lock, "try", B_NORMAL_PRIORITY, &locker);
	ASSERT_EQ(B_OK, wait_for_thread(thread, &result));
	EXPECT_EQ(B_OK, result);
}
