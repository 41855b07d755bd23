// 1,000 to-do files looked up against the project's CDDB server on
// loopback: 'cRNM' is posted and the benchmark waits until every to-do file
// is done. Reports discs per second, the CPU time of this process per disc
// (the server runs in a process of its own) and the peak memory. It runs in
// the tests' temporary environment, with the tests' server on the fixture
// records.
//
// The server listens on port 80, so run it in a private network namespace:
//   source scripts/lib.sh; tl_in_netns build/bench/LookupBench

#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <string>

#include <benchmark/benchmark.h>

#include <Directory.h>
#include <File.h>
#include <FindDirectory.h>
#include <Messenger.h>

#include "CDDBLooper.h"
#include "CddbServer.h"
#include "LookupFolders.h"
#include "MessageCodes.h"
#include "Settings.h"
#include "SettingsFile.h"
#include "SettingsKeys.h"
#include "TestEnvironment.h"


namespace {

const int kDiscs = 1000;


void
write_file(const std::string& path, const void* data, size_t size)
{
	BFile file(path.c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
	if (file.InitCheck() != B_OK || file.Write(data, size) != (ssize_t)size) {
		fprintf(stderr, "%s: cannot be written\n", path.c_str());
		exit(1);
	}
}


void
BM_LookUpThousandToDoFiles(benchmark::State& state)
{
	TestEnvironment environment;
	std::string todo = environment.ConfigHome() + "/" + kToDoFolder;
	// A folder that cannot be made leaves to-do files behind, which the first
	// round reports.
	(void)create_directory(todo.c_str(), 0755);

	CddbServer server;
	if (!server.Start()) {
		state.SkipWithError(server.Error().c_str());
		return;
	}
	Settings::Initialize(kSettingsFolder, kSettingsFile);
	Settings::get_settings()->SetString(kCddbHostKey, server.Address().c_str());
	CDDBLooper* looper = new CDDBLooper();
	BMessenger messenger(looper);

	// The fixture disc "The Lantern Keepers / Harbour Lights".
	CDFS_TOC toc = {};
	toc.track_count = 3;
	const int32 starts[] = {150, 18000, 36000};
	const int32 lengths[] = {17850, 18000, 15000};
	for (int i = 0; i < 3; i++) {
		toc.tracks[i].start = starts[i];
		toc.tracks[i].length = lengths[i];
	}
	toc.disc_id = 0x1402a603;

	struct rusage before;
	struct rusage after;
	double cpuSeconds = 0;
	int64 discs = 0;
	for (auto _ : state) {
		state.PauseTiming();
		for (int i = 0; i < kDiscs; i++) {
			toc.player_key = i;
			write_file(todo + "/disc" + std::to_string(i), &toc, sizeof(toc));
		}
		getrusage(RUSAGE_SELF, &before);
		state.ResumeTiming();

		BMessage reply;
		// The target runs and takes the message.
		(void)messenger.SendMessage(kStartLookups, &reply);

		state.PauseTiming();
		getrusage(RUSAGE_SELF, &after);
		cpuSeconds += (after.ru_utime.tv_sec - before.ru_utime.tv_sec)
			+ (after.ru_stime.tv_sec - before.ru_stime.tv_sec)
			+ ((after.ru_utime.tv_usec - before.ru_utime.tv_usec)
				  + (after.ru_stime.tv_usec - before.ru_stime.tv_usec))
				/ 1e6;
		discs += kDiscs;
		BDirectory folder(todo.c_str());
		if (folder.CountEntries() != 0)
			state.SkipWithError("to-do files were left");
		// The next round starts from a looper that does not watch.
		// The target runs and takes the message.
		(void)messenger.SendMessage(kStopLookups, &reply);
		state.ResumeTiming();
	}

	struct rusage peak;
	getrusage(RUSAGE_SELF, &peak);
	state.counters["discs/s"] = benchmark::Counter((double)discs,
		benchmark::Counter::kIsRate);
	state.counters["cpu_us/disc"] = discs > 0 ? cpuSeconds * 1e6 / discs : 0;
	state.counters["peak_rss_MiB"] = peak.ru_maxrss / 1024.0;

	if (looper->Lock())
		looper->Quit();
	Settings::Save();
}

} // namespace


BENCHMARK(BM_LookUpThousandToDoFiles)
	->Unit(benchmark::kMillisecond)
	->Iterations(1)
	->UseRealTime();

BENCHMARK_MAIN();
