// The CD audio file system: a whole track read through the mount against
// the image's own file, the time from a mount to its to-do file, and what
// the daemon costs while it idles with a disc mounted.

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "CdfsDaemon.h"
#include "TestEnvironment.h"

namespace {

const int kSectorBytes = 2352;
// A track of 4 minutes (about 42 MB).
const int kTrackSectors = 4 * 60 * 75;
const size_t kReadSize = 128 * 1024;


// One environment, daemon and image for every benchmark.
struct Disc {
	TestEnvironment environment;
	CdfsDaemon daemon;
	std::string bin;
	std::string cue;
	std::string volumes;
	int mounts = 0;

	Disc()
	{
		volumes = environment.Path("volumes");
		environment.Set("BE_VOLUMES_DIR", volumes);
		bin = environment.Path("disc.raw");
		std::string samples((size_t)kTrackSectors * kSectorBytes, '\0');
		for (size_t i = 0; i < samples.size(); i++)
			samples[i] = (char)(i * 31 + i / kSectorBytes);
		write_file(bin, samples);
		cue = environment.Path("disc.cue");
		write_file(cue,
			"FILE \"disc.raw\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n");
		if (!daemon.Start())
			abort();
	}

	~Disc() { daemon.Stop(); }

	bool Run(const std::string& command)
	{
		return system((CdfsDaemon::Binary() + " " + command + " >/dev/null")
						  .c_str())
			== 0;
	}

	// Mounts the image and answers its track file's path.
	std::string Mount()
	{
		std::string name = "Bench " + std::to_string(mounts++);
		if (!Run("mount '" + cue + "' --name '" + name + "'"))
			abort();
		return volumes + "/" + name + "/cdda/Track 01";
	}

	void Eject(const std::string& track)
	{
		std::string name = track.substr(volumes.size() + 1);
		name = name.substr(0, name.find('/'));
		Run("eject '" + name + "'");
	}
};


Disc&
disc()
{
	static Disc* shared = new Disc;
	return *shared;
}


int64_t
read_whole(const std::string& path)
{
	std::ifstream file(path, std::ios::binary);
	if (!file)
		abort();
	std::vector<char> buffer(kReadSize);
	int64_t total = 0;
	while (file.read(buffer.data(), buffer.size()) || file.gcount() > 0)
		total += file.gcount();
	if (file.bad())
		abort();
	return total;
}


void
BM_ReadTheBinDirectly(benchmark::State& state)
{
	std::string bin = disc().bin;
	read_whole(bin);
	int64_t bytes = 0;
	for (auto _ : state)
		bytes += read_whole(bin);
	state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_ReadTheBinDirectly)->Unit(benchmark::kMillisecond)->UseRealTime();


// The kernel has the track's pages from the first read on.
void
BM_ReadATrackThroughTheMountWarm(benchmark::State& state)
{
	std::string track = disc().Mount();
	read_whole(track);
	int64_t bytes = 0;
	for (auto _ : state)
		bytes += read_whole(track);
	state.SetBytesProcessed(bytes);
	disc().Eject(track);
}
BENCHMARK(BM_ReadATrackThroughTheMountWarm)
	->Unit(benchmark::kMillisecond)
	->UseRealTime();


// Every read goes to the daemon: a disc mounted anew has no cached pages.
void
BM_ReadATrackThroughTheMountCold(benchmark::State& state)
{
	int64_t bytes = 0;
	for (auto _ : state) {
		state.PauseTiming();
		std::string track = disc().Mount();
		state.ResumeTiming();
		bytes += read_whole(track);
		state.PauseTiming();
		disc().Eject(track);
		state.ResumeTiming();
	}
	state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_ReadATrackThroughTheMountCold)
	->Unit(benchmark::kMillisecond)
	->Iterations(5)
	->UseRealTime();


// From the command to the to-do file in place (the command's own start
// included).
void
BM_MountToToDoFile(benchmark::State& state)
{
	for (auto _ : state) {
		std::string name = "Timed " + std::to_string(disc().mounts++);
		if (!disc().Run("mount '" + disc().cue + "' --name '" + name + "'"))
			abort();
		state.PauseTiming();
		// The to-do file goes with the disc: each mount takes the same name.
		disc().Run("eject '" + name + "'");
		state.ResumeTiming();
	}
}
BENCHMARK(BM_MountToToDoFile)
	->Unit(benchmark::kMillisecond)
	->Iterations(20)
	->UseRealTime();


int64_t
status_value(const std::string& path, const char* key)
{
	std::string status = read_file(path);
	size_t at = status.find(key);
	return at == std::string::npos ? 0
								   : atoll(status.c_str() + at + strlen(key));
}


// The daemon's threads' context switches: each is a wake-up.
int64_t
wake_ups(pid_t pid)
{
	std::string tasks = "/proc/" + std::to_string(pid) + "/task";
	int64_t total = 0;
	std::error_code error;
	for (const auto& entry :
		std::filesystem::directory_iterator(tasks, error)) {
		std::string status = entry.path().string() + "/status";
		total += status_value(status, "voluntary_ctxt_switches:")
			+ status_value(status, "nonvoluntary_ctxt_switches:");
	}
	return total;
}


void
BM_DaemonIdleWithOneDisc(benchmark::State& state)
{
	std::string track = disc().Mount();
	pid_t pid = disc().daemon.Process().Pid();
	const double seconds = 10;
	for (auto _ : state) {
		int64_t before = wake_ups(pid);
		std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
		state.counters["wakeups_per_s"] = (wake_ups(pid) - before) / seconds;
	}
	state.counters["rss_kib"] = status_value("/proc/" + std::to_string(pid)
			+ "/status",
		"VmRSS:");
	disc().Eject(track);
}
BENCHMARK(BM_DaemonIdleWithOneDisc)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
