#ifndef WINDOW_BENCH_MAIN_H
#define WINDOW_BENCH_MAIN_H

#include <stdlib.h>

#include <benchmark/benchmark.h>

// The main() of a benchmark of windows: offscreen unless TL_BENCH_DISPLAY
// names a display, so that the figures do not depend on an X server.
inline int
run_window_benchmarks(int argc, char** argv)
{
	setenv("TL_DISPLAY",
		getenv("TL_BENCH_DISPLAY") != NULL ? getenv("TL_BENCH_DISPLAY")
										   : "offscreen",
		1);
	benchmark::Initialize(&argc, argv);
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	return 0;
}

#endif
