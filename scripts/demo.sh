#!/usr/bin/env bash
# The main job, on this machine: simulated audio CDs are mounted on the CD
# audio file system (FUSE), the lookup looper asks the project's CDDB server
# about them, and the console's lines and the renamed volumes and tracks are
# shown. Needs scripts/setup.sh and a
# build (build/, or the folder named by TL_BUILD_DIR). Everything happens in
# a temporary home and a private network namespace; nothing of the user's
# is touched. Without DISPLAY the windows stay offscreen.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

build=${TL_BUILD_DIR:-$tl_root/build}
cdfs=$build/tools/cdfs/cdfs
demo=$build/tools/lookupdemo/lookupdemo

if [ "${1:-}" = --inside ]; then
	# In the namespace: the server on its own loopback, port 80.
	python3 "$tl_root/tools/cddbd/cddbd.py" --db "$tl_root/tests/fixtures/cddb" \
		--address 127.0.0.1 --port 80 --ready-fd 3 \
		3>"$TL_DEMO_ROOT/ready" >"$TL_DEMO_ROOT/cddbd.log" 2>&1 &
	server=$!
	trap 'kill $server 2>/dev/null || true; wait $server 2>/dev/null || true' EXIT
	tl_wait_ready "$TL_DEMO_ROOT/ready" $server "$TL_DEMO_ROOT/cddbd.log" \
		"the CDDB server" || exit 1
	echo "== CDDB server on 127.0.0.1:80 with the records of tests/fixtures/cddb"

	# The CD audio file system, serving the volumes folder of the
	# temporary home; no drives, so that a disc in this machine's drive
	# stays out of the demo.
	"$cdfs" daemon --no-drives --ready-fd 4 4>"$TL_DEMO_ROOT/cdfs-ready" 2>"$TL_DEMO_ROOT/cdfs.log" &
	cdfsd=$!
	trap 'kill $server $cdfsd 2>/dev/null || true; wait $server $cdfsd 2>/dev/null || true' EXIT
	tl_wait_ready "$TL_DEMO_ROOT/cdfs-ready" $cdfsd "$TL_DEMO_ROOT/cdfs.log" \
		"the CD audio file system" || exit 1
	echo "== CD audio file system serving $XDG_DATA_HOME/volumes"

	# Three discs of the fixture records: a plain one, one whose titles are
	# continued over several lines, one in ISO-8859-1.
	echo "== mounting simulated CDs"
	"$cdfs" mount --frames 150,18000,36000 --leadout 51000
	"$cdfs" mount --frames 150,20000 --leadout 39975 --name "Audio CD 2"
	"$cdfs" mount --frames 150,10000,20000 --leadout 30000 --name "Audio CD 3"

	echo "== looking it up"
	"$demo" --host 127.0.0.1 --format '%n - %t' --seconds 60
	echo "== the volumes now"
	"$cdfs" list
	exit
fi

for tool in "$cdfs" "$demo"; do
	[ -x "$tool" ] || { echo "$tool is missing: build first (cmake -S . -B build && cmake --build build)" >&2; exit 1; }
done

TL_DEMO_ROOT=$(mktemp -d /tmp/tracklore-demo-XXXXXX)
export TL_DEMO_ROOT
trap 'rm -rf "$TL_DEMO_ROOT"' EXIT
export HOME=$TL_DEMO_ROOT/home
export XDG_CONFIG_HOME=$HOME/.config
export XDG_DATA_HOME=$HOME/.local/share
export XDG_RUNTIME_DIR=$TL_DEMO_ROOT/run
unset BE_VOLUMES_DIR
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
mkdir -m 0700 -p "$XDG_RUNTIME_DIR"

tl_in_netns bash "$tl_root/scripts/demo.sh" --inside
