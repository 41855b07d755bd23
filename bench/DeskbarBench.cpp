// The desktop presence as a user feels it, on an X server of its own with
// no tray (the host's own window): the time from running Tracklore to its
// icon's pixels on the screen (the first launch also starts the Deskbar
// host), from a click to the redrawn icon, and to the menu on the screen;
// and the host idle for 30 s with the item and the console hidden: its
// wake-ups per second (context switches of all its threads) and its
// resident memory; and the host's resident memory over many adds and
// removes of the item, with a session bus of its own.

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>

#include "DeskbarSession.h"
#include "SessionBus.h"
#include "TestEnvironment.h"
// Xlib's macros last: they clash with names of the test headers.
#include "DisplayTestSupport.h"
#include "ScreenPixels.h"

namespace {

// Pixel (4, 4) of the icon: violet with lookups on, white with them off.
const unsigned long kEnabledPixel = 0xcc99ff;
const unsigned long kDisabledPixel = 0xffffff;
const double kPatience = 10;


// Seconds since `start`.
double
seconds_since(std::chrono::steady_clock::time_point start)
{
	return std::chrono::duration<double>(
		std::chrono::steady_clock::now() - start)
		.count();
}


class Desktop {
public:
	Desktop() :
		fSession(fEnvironment),
		fPixels(fServer.Name())
	{
		unsetenv("TL_DISPLAY");
		setenv("DISPLAY", fServer.Name().c_str(), 1);
	}

	~Desktop() { fSession.Stop(); }

	bool Ready() const { return fServer.IsRunning() && fPixels.IsOpen(); }
	const TestEnvironment& Environment() const { return fEnvironment; }
	DeskbarSession& Session() { return fSession; }
	unsigned long Pixel(int x, int y) { return fPixels.At(x, y); }

	// Seconds until the pixel has the colour (or differs from it).
	double Until(int x, int y, unsigned long colour, bool equal = true)
	{
		auto start = std::chrono::steady_clock::now();
		DeskbarSession::
			WaitFor([&] { return (Pixel(x, y) == colour) == equal; },
				kPatience);
		return seconds_since(start);
	}

	// Starts the program and finds its item's corner; false when either
	// fails.
	bool ShowItem(int* x, int* y)
	{
		return Ready() && fSession.Tracklore() == 0 && ItemCorner(x, y);
	}

	// The item's window's left top corner, from the host's list.
	bool ItemCorner(int* x, int* y)
	{
		std::string list = fSession.Deskbar("list");
		int number = 0;
		size_t at = list.find("item 1 \"Tracklore\"");
		if (at == std::string::npos
			|| (at = list.find("window=#", at)) == std::string::npos
			|| sscanf(list.c_str() + at + 8, "%d", &number) != 1)
			return false;
		at = list.find("window #" + std::to_string(number) + " ");
		if (at == std::string::npos
			|| (at = list.find("frame=(", at)) == std::string::npos)
			return false;
		return sscanf(list.c_str() + at, "frame=(%d,%d", x, y) == 2;
	}

private:
	TestEnvironment fEnvironment;
	display_test::PrivateXServer fServer;
	DeskbarSession fSession;
	ScreenPixels fPixels;
};


void
BM_LaunchToIcon(benchmark::State& state)
{
	Desktop desktop;
	if (!desktop.Ready()) {
		state.SkipWithError("no X server");
		return;
	}
	bool first = true;
	int x = 0, y = 0;
	for (auto _ : state) {
		auto start = std::chrono::steady_clock::now();
		desktop.Session().Tracklore();
		if (first && !desktop.ItemCorner(&x, &y)) {
			state.SkipWithError("no item");
			return;
		}
		double seconds = seconds_since(start)
			+ desktop.Until(x + 4, y + 4, kDisabledPixel);
		state.SetIterationTime(seconds);
		if (first)
			state.counters["first_launch_ms"] = seconds * 1000;
		first = false;
		// Off again, untimed: the next launch adds it anew.
		desktop.Session().Tracklore();
		desktop.Until(x + 4, y + 4, kDisabledPixel, false);
	}
}
BENCHMARK(BM_LaunchToIcon)
	->Iterations(5)
	->UseManualTime()
	->Unit(benchmark::kMillisecond);


void
BM_ClickToRedrawnIcon(benchmark::State& state)
{
	Desktop desktop;
	int x, y;
	if (!desktop.ShowItem(&x, &y)) {
		state.SkipWithError("no item");
		return;
	}
	desktop.Until(x + 4, y + 4, kDisabledPixel);
	bool enabled = false;
	for (auto _ : state) {
		auto start = std::chrono::steady_clock::now();
		desktop.Session().Deskbar("click Tracklore");
		enabled = !enabled;
		desktop.Until(x + 4, y + 4, enabled ? kEnabledPixel : kDisabledPixel);
		state.SetIterationTime(seconds_since(start));
	}
}
BENCHMARK(BM_ClickToRedrawnIcon)
	->Iterations(10)
	->UseManualTime()
	->Unit(benchmark::kMillisecond);


void
BM_MenuOpening(benchmark::State& state)
{
	Desktop desktop;
	int x, y;
	if (!desktop.ShowItem(&x, &y)) {
		state.SkipWithError("no item");
		return;
	}
	// A point that the menu covers, left of and below the icon.
	int menuX = x - 20, menuY = y + 20;
	unsigned long background = desktop.Pixel(menuX, menuY);
	for (auto _ : state) {
		auto start = std::chrono::steady_clock::now();
		desktop.Session().Deskbar("click Tracklore secondary");
		desktop.Until(menuX, menuY, background, false);
		state.SetIterationTime(seconds_since(start));
		desktop.Session().Deskbar("menu --close");
		desktop.Until(menuX, menuY, background);
	}
}
BENCHMARK(BM_MenuOpening)
	->Iterations(10)
	->UseManualTime()
	->Unit(benchmark::kMillisecond);


// Context switches of every thread of the process so far.
long
context_switches(pid_t pid)
{
	std::string tasks = run_command(
		"cat /proc/" + std::to_string(pid) + "/task/*/status 2>/dev/null");
	std::istringstream lines(tasks);
	std::string line;
	long total = 0;
	while (std::getline(lines, line)) {
		if (line.find("ctxt_switches:") != std::string::npos)
			total += atol(line.substr(line.find(':') + 1).c_str());
	}
	return total;
}


double
resident_megabytes(pid_t pid)
{
	std::ifstream status("/proc/" + std::to_string(pid) + "/status");
	std::string line;
	while (std::getline(status, line)) {
		if (line.rfind("VmRSS:", 0) == 0)
			return atof(line.substr(6).c_str()) / 1024;
	}
	return -1;
}


void
BM_IdleHost(benchmark::State& state)
{
	Desktop desktop;
	if (!desktop.Ready() || desktop.Session().Tracklore() != 0) {
		state.SkipWithError("no item");
		return;
	}
	pid_t host = desktop.Session().HostPid();
	const int kSeconds = 30;
	for (auto _ : state) {
		// Settled first: the launch's own work is not idling.
		std::this_thread::sleep_for(std::chrono::seconds(2));
		long before = context_switches(host);
		std::this_thread::sleep_for(std::chrono::seconds(kSeconds));
		long after = context_switches(host);
		state.counters["wakeups_per_s"] = double(after - before) / kSeconds;
		state.counters["VmRSS_MB"] = resident_megabytes(host);
	}
}
BENCHMARK(BM_IdleHost)->Iterations(1)->Unit(benchmark::kSecond);


// Every add makes the item's settings store and tray item, each with its
// session bus connection, and every remove ends them: what stays behind
// grows the host for the whole session.
void
BM_HostMemoryOverCycles(benchmark::State& state)
{
	Desktop desktop;
	SessionBus bus(desktop.Environment());
	if (!desktop.Ready() || !bus.Problem().empty()) {
		state.SkipWithError("no X server or session bus");
		return;
	}
	DeskbarSession& session = desktop.Session();
	const int kCycles = state.range(0);
	for (auto _ : state) {
		if (session.Tracklore() != 0 || session.Tracklore() != 0) {
			state.SkipWithError("the item cannot be added and removed");
			return;
		}
		pid_t host = session.HostPid();
		double first = resident_megabytes(host);
		for (int i = 0; i < kCycles; i++) {
			if (session.Tracklore() != 0 || session.Tracklore() != 0) {
				state.SkipWithError("the item cannot be added and removed");
				return;
			}
		}
		double last = resident_megabytes(host);
		state.counters["VmRSS_first_MB"] = first;
		state.counters["VmRSS_last_MB"] = last;
		state.counters["kB_per_cycle"] = (last - first) * 1024 / kCycles;
	}
}
BENCHMARK(BM_HostMemoryOverCycles)
	->Arg(1000)
	->Arg(3000)
	->Iterations(1)
	->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
