// The lookup looper with lookups on and nothing to do, first with the
// console hidden, then shown: how often the process wakes up (voluntary
// context switches of all its threads, from /proc) and the CPU time it
// takes, per second and per minute. Each phase lasts TL_IDLE_SECONDS (60 by
// default). The console is shown on the display that DISPLAY names
// (scripts/bench.sh runs this under Xvfb), else offscreen.

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include <FindDirectory.h>
#include <Messenger.h>

#include "CDDBLooper.h"
#include "LookupFolders.h"
#include "MessageCodes.h"
#include "Settings.h"
#include "SettingsFile.h"
#include "SettingsKeys.h"
#include "TestEnvironment.h"
#include "interface/WindowPrivate.h"


namespace {

CDDBLooper* sLooper;


// The voluntary context switches of every thread of the process: each is a
// thread going to sleep, so each stands for one wake-up.
long
voluntary_switches()
{
	long total = 0;
	std::error_code error;
	for (const auto& task :
		std::filesystem::directory_iterator("/proc/self/task", error)) {
		std::ifstream status(task.path() / "status");
		std::string line;
		while (std::getline(status, line)) {
			if (line.compare(0, 24, "voluntary_ctxt_switches:") == 0)
				total += atol(line.c_str() + 24);
		}
	}
	return total;
}


double
cpu_seconds()
{
	struct rusage usage;
	getrusage(RUSAGE_SELF, &usage);
	return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec
		+ (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}


int
idle_seconds()
{
	const char* value = getenv("TL_IDLE_SECONDS");
	int seconds = value != NULL ? atoi(value) : 0;
	return seconds > 0 ? seconds : 60;
}


void
BM_Idle(benchmark::State& state, bool shown)
{
	int seconds = idle_seconds();
	for (auto _ : state) {
		if (shown) {
			// The looper runs and takes the message.
			(void)BMessenger(sLooper).SendMessage(kShowConsole);
			// Until the window is on the display and has drawn.
			sleep(1);
		}
		long switchesBefore = voluntary_switches();
		double cpuBefore = cpu_seconds();
		// One sleep: this thread adds a single wake-up of its own.
		sleep(seconds);
		long switches = voluntary_switches() - switchesBefore;
		double cpu = cpu_seconds() - cpuBefore;
		state.SetIterationTime(seconds);
		state.counters["wakeups/s"] = (double)switches / seconds;
		state.counters["cpu_ms/min"] = cpu * 1000 * 60 / seconds;
	}
	state.SetLabel(BPrivate::WindowPrivate::DisplayName());
}

} // namespace


int
main(int argc, char** argv)
{
	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv))
		return 1;

	TestEnvironment* environment = new TestEnvironment;
	std::string todo = environment->ConfigHome() + "/" + kToDoFolder;
	// A folder that cannot be made leaves lookups nothing to do, which the
	// figures show.
	(void)create_directory(todo.c_str(), 0755);

	Settings::Initialize(kSettingsFolder, kSettingsFile);
	Settings::get_settings()->SetString(kCddbHostKey, "127.0.0.1");
	sLooper = new CDDBLooper();
	BMessage reply;
	// The looper runs and answers.
	(void)BMessenger(sLooper).SendMessage(kStartLookups, &reply);

	// Hidden first: showing is what the looper cannot undo.
	benchmark::RegisterBenchmark("hidden", BM_Idle, false)
		->Iterations(1)
		->UseManualTime()
		->Unit(benchmark::kSecond);
	benchmark::RegisterBenchmark("shown", BM_Idle, true)
		->Iterations(1)
		->UseManualTime()
		->Unit(benchmark::kSecond);
	benchmark::RunSpecifiedBenchmarks();

	if (sLooper->Lock())
		sLooper->Quit();
	Settings::Save();
	delete environment;
	return 0;
}
