// The Secret Service's connections as a program that makes one per task
// uses them, on a private session bus: each one is gone with its object.

#include "host/SecretService.h"

#include <malloc.h>

#include <gtest/gtest.h>

#include "SessionBus.h"
#include "TestEnvironment.h"
#include "host/GLibThreadSanitizer.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TL_SANITIZED_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TL_SANITIZED_ALLOCATOR 1
#endif
#endif
#ifdef TL_SANITIZED_ALLOCATOR
// The sanitizers' runtimes keep the allocations themselves.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

// The bytes the process's allocator has handed out and not got back.
size_t
allocated_bytes()
{
#ifdef TL_SANITIZED_ALLOCATOR
	return __sanitizer_get_current_allocated_bytes();
#else
	struct mallinfo2 info = mallinfo2();
	return info.uordblks + info.hblkhd;
#endif
}


class SecretServiceTest : public EnvironmentTest {
protected:
	SecretServiceTest() :
		fWatchdog(60, "secret service test"),
		fBus(fEnvironment)
	{
	}

	Watchdog fWatchdog;
	SessionBus fBus;
};


// A connection opened on a thread without a main loop was never freed:
// about 2 kB for every settings store an item made and dropped.
TEST_F(SecretServiceTest, ConnectionsEndWithTheirObjects)
{
	ASSERT_EQ("", fBus.Problem());
	auto cycle = [] {
		BPrivate::SecretService service;
		// Connects; no keyring runs on this bus.
		EXPECT_FALSE(service.Available());
	};
	for (int i = 0; i < 20; i++)
		cycle();
	const int kCycles = 200;
	size_t before = allocated_bytes();
	for (int i = 0; i < kCycles; i++)
		cycle();
	size_t after = allocated_bytes();
	size_t grown = after > before ? after - before : 0;
	EXPECT_LT(grown, kCycles * 256u)
		<< grown / kCycles << " bytes kept per connection";
}

} // namespace
