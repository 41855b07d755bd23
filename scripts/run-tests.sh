#!/usr/bin/env bash
# Runs the tests of one build folder (default build/) the way the test
# command does: in a private network namespace, with an X display of its
# own started inside that namespace, so that the display and the tests'
# own X servers see each other's sockets. Extra arguments go to ctest
# (for example -R Settings).
#   scripts/run-tests.sh [BUILD_DIR] [ctest options...]
set -euo pipefail
source "$(dirname "$0")/lib.sh"

dir=build
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
	dir=$1
	shift
fi

if [ "${TL_IN_NETNS:-}" != 1 ]; then
	TL_IN_NETNS=1 tl_in_netns "$0" "$dir" "$@"
	exit
fi

trap tl_stop_display EXIT
tl_start_display
ctest --test-dir "$tl_root/$dir" --output-on-failure -j"$tl_jobs" "$@"
