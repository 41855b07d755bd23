#include <benchmark/benchmark.h>

#include <condition_variable>
#include <mutex>

#include <Looper.h>
#include <Message.h>

namespace {

// Answers every message by counting it and waking the poster.
class CountingLooper : public BLooper {
public:
	CountingLooper() :
		BLooper("bench")
	{
	}

	void MessageReceived(BMessage* /*message*/) override
	{
		std::lock_guard<std::mutex> guard(fLock);
		fHandled++;
		fChanged.notify_one();
	}

	void WaitFor(int64 count)
	{
		std::unique_lock<std::mutex> guard(fLock);
		fChanged.wait(guard, [&] { return fHandled >= count; });
	}

private:
	std::mutex fLock;
	std::condition_variable fChanged;
	int64 fHandled = 0;
};


// One message posted and handled, the poster waiting for it each time.
void
BM_PostAndHandle(benchmark::State& state)
{
	CountingLooper* looper = new CountingLooper;
	looper->Run();
	BMessage message('ping');
	// A message of the test's own takes every field.
	(void)message.AddInt32("value", 1);
	int64 posted = 0;
	for (auto _ : state) {
		// The target runs and takes the message.
		(void)looper->PostMessage(&message);
		looper->WaitFor(++posted);
	}
	looper->Lock();
	looper->Quit();
}
BENCHMARK(BM_PostAndHandle)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
