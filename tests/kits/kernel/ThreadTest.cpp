/*
 * Checks the kernel thread calls by spawning small entry functions and comparing what the test's
 * thread gets back with what they did. An entry function answers through its return value, the
 * value given to exit_thread, the data pointer or a shared run counter, and the test waits for the
 * thread's end before it checks those answers. The waits can block, so each test sets up a
 * Watchdog first.
 */
#include <OS.h>

#include <atomic>

#include <gtest/gtest.h>

#include "TestEnvironment.h"

namespace {

// Atomic because the spawned thread adds to it while the test's thread reads it.
std::atomic<int> sRuns{0};


// The data must point to a thread_id that lives until the thread has ended, since the thread
// writes its own id there.
int32
count_run(void* data)
{
	sRuns++;
	*static_cast<thread_id*>(data) = find_thread(NULL);
	return 42;
}


void
leave_early()
{
	exit_thread(7);
}


int32
exits_from_inside(void*)
{
	// The thread ends inside this call with 7, so the 0 below is not reached; the two values
	// differ so that the test can tell which one came through.
	leave_early();
	return 0;
}


int32
sleep_a_little(void*)
{
	// A pause cut short only comes sooner.
	(void)snooze(200000);
	return 0;
}

} // namespace


TEST(ThreadTest, StartsSuspendedAndReportsItsExitValue)
{
	Watchdog watchdog(30);
	sRuns = 0;
	thread_id seen = -1;
	thread_id thread = spawn_thread(count_run, "counter", B_NORMAL_PRIORITY,
		&seen);
	ASSERT_GT(thread, 0);
	// A pause cut short only comes sooner.
	(void)snooze(20000);
	EXPECT_EQ(0, sRuns.load()) << "a new thread runs only once resumed";

	ASSERT_EQ(B_OK, resume_thread(thread));
	status_t result = 0;
	ASSERT_EQ(B_OK, wait_for_thread(thread, &result));
	EXPECT_EQ(42, result);
	EXPECT_EQ(1, sRuns.load());
	EXPECT_EQ(thread, seen);

	// A thread that has ended is gone.
	EXPECT_EQ(B_BAD_THREAD_ID, resume_thread(thread));
	EXPECT_EQ(B_BAD_THREAD_ID, wait_for_thread(thread, &result));
}


TEST(ThreadTest, WaitingResumesAndExitThreadUnwinds)
{
	Watchdog watchdog(30);
	thread_id thread = spawn_thread(exits_from_inside, "exiter",
		B_NORMAL_PRIORITY, NULL);
	status_t result = 0;
	// Never resumed: waiting lets it run.
	ASSERT_EQ(B_OK, wait_for_thread(thread, &result));
	EXPECT_EQ(7, result);

	EXPECT_EQ(B_BAD_VALUE, spawn_thread(NULL, "none", B_NORMAL_PRIORITY, NULL));
	// A thread that waited for itself would never return, so the call has to refuse the caller's
	// own id.
	EXPECT_EQ(B_BAD_THREAD_ID, wait_for_thread(find_thread(NULL), &result));
}


TEST(ThreadTest, FindsThreadsByNameAndTimeAdvances)
{
	Watchdog watchdog(30);
	thread_id thread = spawn_thread(sleep_a_little, "sleeper by name",
		B_NORMAL_PRIORITY, NULL);
	EXPECT_EQ(thread, find_thread("sleeper by name"));
	EXPECT_EQ(B_NAME_NOT_FOUND, find_thread("nobody"));
	EXPECT_GT(find_thread(NULL), 0);

	thread_info info;
	ASSERT_EQ(B_OK, get_thread_info(thread, &info));
	EXPECT_STREQ("sleeper by name", info.name);
	EXPECT_EQ(B_THREAD_SUSPENDED, info.state);

	// Read before the resume, so that the whole pause of 200000 microseconds falls inside the
	// measured span.
	bigtime_t start = system_time();
	// The thread was spawned just now; only its end is awaited.
	(void)resume_thread(thread);
	(void)wait_for_thread(thread, NULL);
	EXPECT_GE(system_time() - start, 200000);
}
