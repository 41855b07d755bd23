#!/usr/bin/env bash
# The main job, on this machine, with the real program: the Deskbar host
# starts (offscreen without DISPLAY), Tracklore adds its icon, a click
# through the desktop's scripting turns lookups on, a simulated audio CD is
# mounted on the CD audio file system (FUSE), the program looks it up on the project's CDDB server, and the
# console's lines, the renamed volume and tracks and the icon (as PNG) are
# shown. Needs scripts/setup.sh and a build (build/, or TL_BUILD_DIR).
# Everything happens in a temporary home and a private network namespace;
# nothing of the user's is touched. The icon's picture is left in
# TL_DEMO_OUT (default build/demo).
set -euo pipefail
source "$(dirname "$0")/lib.sh"

build=${TL_BUILD_DIR:-$tl_root/build}
cdfs=$build/tools/cdfs/cdfs
deskbar=$build/kits/deskbar
tracklore=$build/tracklore/Tracklore
tlsettings=$build/tools/settings/tlsettings
out=${TL_DEMO_OUT:-$build/demo}

if [ "${1:-}" = --inside ]; then
	# In the namespace: the server on its own loopback, port 80.
	python3 "$tl_root/tools/cddbd/cddbd.py" --db "$tl_root/tests/fixtures/cddb" \
		--address 127.0.0.1 --port 80 --ready-fd 3 \
		3>"$TL_DEMO_ROOT/ready" >"$TL_DEMO_ROOT/cddbd.log" 2>&1 &
	server=$!
	cdfsd=
	stop() {
		"$deskbar" quit >/dev/null 2>&1 || true
		kill $server $cdfsd 2>/dev/null || true
		wait $server $cdfsd 2>/dev/null || true
	}
	trap stop EXIT
	tl_wait_ready "$TL_DEMO_ROOT/ready" $server "$TL_DEMO_ROOT/cddbd.log" \
		"the CDDB server" || exit 1
	echo "== CDDB server on 127.0.0.1:80 with the records of tests/fixtures/cddb"

	# The CD audio file system, serving the volumes folder of the
	# temporary home; no drives, so that a disc in this machine's drive
	# stays out of the demo.
	"$cdfs" daemon --no-drives --ready-fd 4 4>"$TL_DEMO_ROOT/cdfs-ready" 2>"$TL_DEMO_ROOT/cdfs.log" &
	cdfsd=$!
	tl_wait_ready "$TL_DEMO_ROOT/cdfs-ready" $cdfsd "$TL_DEMO_ROOT/cdfs.log" \
		"the CD audio file system" || exit 1
	echo "== CD audio file system serving $XDG_DATA_HOME/volumes"

	"$tlsettings" set cddb_host string 127.0.0.1
	"$tlsettings" set filename_format string '%n - %t'

	echo "== Tracklore: the Deskbar host starts and shows the icon"
	"$tracklore"
	"$deskbar" list
	echo "== a click on the icon turns lookups on"
	"$deskbar" click Tracklore

	echo "== mounting a simulated CD"
	"$cdfs" mount --frames 150,18000,36000 --leadout 51000
	todo=$XDG_CONFIG_HOME/cdda/TODO
	for _ in $(seq 300); do
		[ -z "$(ls -A "$todo")" ] && break
		sleep 0.1
	done

	echo "== the console"
	"$deskbar" dump "window:Tracklore Console" \
		| sed -n 's/.*BTextView.* text="\(.*\)" hidden=.*/\1/p' \
		| sed 's/\\n/\n/g; s/\\"/"/g'
	echo "== the volumes and their tracks"
	"$cdfs" list
	volumes=${XDG_DATA_HOME}/volumes
	for volume in "$volumes"/*; do
		echo "$(basename "$volume"):"
		ls "$volume/cdda" | sed 's/^/  /'
	done
	mkdir -p "$out"
	"$deskbar" png Tracklore "$out/icon.png"
	echo "== the icon: $out/icon.png"
	echo "== Tracklore again: the icon goes"
	"$tracklore"
	[ -z "$(ls -A "$todo")" ] || { echo "the CD was not looked up" >&2; exit 1; }
	exit
fi

for tool in "$cdfs" "$deskbar" "$tracklore" "$tlsettings"; do
	[ -x "$tool" ] || { echo "$tool is missing: build first (scripts/build.sh)" >&2; exit 1; }
done

TL_DEMO_ROOT=$(mktemp -d /tmp/tracklore-demo-XXXXXX)
export TL_DEMO_ROOT
trap 'rm -rf "$TL_DEMO_ROOT"' EXIT
export HOME=$TL_DEMO_ROOT/home
export XDG_CONFIG_HOME=$HOME/.config
export XDG_DATA_HOME=$HOME/.local/share
export XDG_RUNTIME_DIR=$TL_DEMO_ROOT/run
unset BE_VOLUMES_DIR XDG_STATE_HOME DBUS_SESSION_BUS_ADDRESS
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
mkdir -m 0700 -p "$XDG_RUNTIME_DIR"
export out

tl_in_netns bash "$tl_root/scripts/demo.sh" --inside
