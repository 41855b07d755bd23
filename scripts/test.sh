#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test: the plain build, the
# AddressSanitizer/UndefinedBehaviorSanitizer build, the ThreadSanitizer
# build, and the fuzz targets for a bounded time.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

"$tl_root/scripts/setup.sh"

# Linux mechanisms are reached through the host layer only.
"$tl_root/scripts/check-seam.sh"

fuzz_seconds=${TL_FUZZ_SECONDS:-30}

run_ctest() {
	echo "== tests in $1"
	"$tl_root/scripts/run-tests.sh" "$@"
}

tl_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
run_ctest build

tl_build build-asan -DCMAKE_BUILD_TYPE=Debug -DTL_SANITIZE=address -DTL_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 run_ctest build-asan

tl_build build-tsan -DCMAKE_BUILD_TYPE=Debug -DTL_SANITIZE=thread -DTL_BENCH=OFF
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" run_ctest build-tsan

tl_build build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTL_FUZZ=ON -DTL_TESTS=ON \
	-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
# Each fuzzer's whole output goes to a log of its own; the run shows its
# final figures, or, when it found something, the log without its progress
# lines.
logs="$tl_root/build-fuzz/logs"
mkdir -p "$logs"
for fuzzer in "$tl_root"/build-fuzz/tests/*Fuzz; do
	[ -x "$fuzzer" ] || continue
	name=$(basename "$fuzzer")
	corpus="$tl_root/build-fuzz/corpus/$name"
	mkdir -p "$corpus"
	seeds="$tl_root/tests/fuzz/corpus/$name"
	log="$logs/$name.log"
	echo "== fuzzing $name for ${fuzz_seconds}s (log: $log)"
	if ! "$fuzzer" -max_total_time="$fuzz_seconds" -print_final_stats=1 "$corpus" \
		$( [ -d "$seeds" ] && echo "$seeds" ) >"$log" 2>&1; then
		grep -v -E '^#[0-9]+[[:space:]]' "$log" || true
		echo "== $name failed; its output is in $log" >&2
		exit 1
	fi
	grep -E '^(Done|stat::)' "$log" || true
done
# The Debian package, built from a clean tree, installed and used as a
# user would, then purged.
"$tl_root/scripts/test-package.sh"
echo "== all tests passed"
