// Printing 100,000 lines to the console: the time per Print for the first
// and the last thousand lines (about equal when layout costs in proportion
// to what is appended), and the memory of the process holding the log.

#include <chrono>

#include <benchmark/benchmark.h>

#include "ConsoleWindow.h"
#include "ProcessMemory.h"
#include "WindowBenchMain.h"

namespace {

const int kLines = 100000;
const int kSample = 1000;


void
print_lines(benchmark::State& state, bool shown)
{
	for (auto _ : state) {
		ConsoleWindow* console = new ConsoleWindow(BRect(300, 300, 600, 600));
		console->Hide();
		console->Show();
		if (shown) {
			console->Lock();
			console->Show();
			console->Unlock();
		}
		double first = 0, last = 0;
		auto start = std::chrono::steady_clock::now();
		for (int i = 0; i < kLines; i++) {
			if (i == kSample) {
				first = std::chrono::duration<double, std::micro>(
					std::chrono::steady_clock::now() - start)
							.count();
			}
			if (i == kLines - kSample)
				start = std::chrono::steady_clock::now();
			console->Print("CDDB lookup of disc %08x: track %d of the "
						   "album renamed after the format %%a - %%t\n",
				0x7a0b5e09 + i, i % 20 + 1);
		}
		last = std::chrono::duration<double, std::micro>(
			std::chrono::steady_clock::now() - start)
				   .count();

		state.counters["first_us_per_print"] = first / kSample;
		state.counters["last_us_per_print"] = last / kSample;
		state.counters["VmRSS_MB"] = resident_kilobytes() / 1024;
		state.counters["VmHWM_MB"] = peak_resident_kilobytes() / 1024;

		console->Lock();
		console->RealQuit();
	}
}


void
BM_PrintHidden(benchmark::State& state)
{
	print_lines(state, false);
}


void
BM_PrintShown(benchmark::State& state)
{
	print_lines(state, true);
}

} // namespace

BENCHMARK(BM_PrintHidden)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintShown)->Iterations(1)->Unit(benchmark::kMillisecond);

int
main(int argc, char** argv)
{
	return run_window_benchmarks(argc, argv);
}
