#!/usr/bin/env bash
# Builds and runs the benchmarks (inside a private network namespace, where
# the lookup benchmark runs its CDDB server on port 80).
set -euo pipefail
source "$(dirname "$0")/lib.sh"
tl_build build-bench -DCMAKE_BUILD_TYPE=Release -DTL_TESTS=OFF
for bench in "$tl_root"/build-bench/bench/*Bench; do
	[ -x "$bench" ] || continue
	echo "== $(basename "$bench")"
	tl_in_netns "$bench" "$@"
done
