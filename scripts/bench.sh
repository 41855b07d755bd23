#!/usr/bin/env bash
# Builds and runs the benchmarks (inside a private network namespace, where
# the lookup benchmark runs its CDDB server on port 80).
#
#   scripts/bench.sh [benchmark options]   every benchmark
#   scripts/bench.sh census [CLIENT [DISCS]]
#       the system calls per disc, by kind, of one client of the lookup
#       benchmark (project, floor or libcddb; project and 1000 by default),
#       counted with strace; the benchmark's own server thread is left out.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
tl_build build-bench -DCMAKE_BUILD_TYPE=Release -DTL_TESTS=OFF

if [ "${1:-}" = census ]; then
	client=${2:-project}
	discs=${3:-1000}
	trace=$(mktemp)
	trap 'rm -f "$trace" "$trace.err"' EXIT
	tl_in_netns strace -f -qq -o "$trace" "$tl_root/build-bench/bench/LookupBench" \
		--benchmark_filter="^$client/$discs/" >/dev/null 2>"$trace.err"
	server=$(sed -n 's/^server thread //p' "$trace.err")
	echo "system calls per disc of $client over $discs discs (failed ones apart)"
	awk -v server="$server" -v discs="$discs" '
		/tracklore-census-begin/ { on = 1; next }
		/tracklore-census-end/ { on = 0; next }
		!on || $1 == server { next }
		{
			line = $0
			sub(/^[0-9]+ +/, "", line)
			if (match(line, /^<\.\.\. [a-z0-9_]+ resumed>/)) {
				name = substr(line, 6, RLENGTH - 14)
				if (line ~ /= -1 E/)
					failed[name]++
				next
			}
			name = line
			sub(/\(.*/, "", name)
			if (name !~ /^[a-z0-9_]+$/)
				next
			count[name]++
			total++
			if (line ~ /= -1 E/)
				failed[name]++
		}
		END {
			for (name in count)
				printf "%-20s %9.2f %9.2f\n", name, count[name] / discs, failed[name] / discs
			printf "%-20s %9.2f\n", "(all)", total / discs
		}' "$trace" | sort -k2,2nr
	exit 0
fi

for bench in "$tl_root"/build-bench/bench/*Bench; do
	[ -x "$bench" ] || continue
	echo "== $(basename "$bench")"
	if [ "$(basename "$bench")" = IdleBench ]; then
		# The console is shown on a display of its own; no network is
		# needed.
		tl_start_display
		"$bench" "$@" || { tl_stop_display; exit 1; }
		tl_stop_display
		unset DISPLAY
	else
		tl_in_netns "$bench" "$@"
	fi
done
