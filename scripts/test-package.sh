#!/usr/bin/env bash
# The installed package, tested as a user meets it: the package is built
# from a clean copy of the tree (scripts/package.sh, with lintian), installed
# with apt, then a throwaway user (not root), in a working folder of their
# own, with the tree hidden and no LD_LIBRARY_PATH, runs the installed
# program under Xvfb with a real tray (trayer), mounts a simulated disc
# through the installed CD file system, sees it named against the installed
# CDDB server tool, and opens the settings window; every manual page opens.
# Then the package is purged while the host and the daemon still run: they
# keep running, nothing of the package stays, and the autostart entry no
# longer starts anything. The user, the package and the folders go even when
# a step fails. Run as root, after a build in build/ (its tlsettings writes
# the user's settings from before, which the installed program reads).
set -euo pipefail
source "$(dirname "$0")/lib.sh"

# The user's part, with the tree out of reach: TL_PT_ROOT is the test's
# folder.
if [ "${1:-}" = --user ]; then
	cd "$HOME"
	[ -z "${LD_LIBRARY_PATH:-}" ] || { echo "LD_LIBRARY_PATH is set" >&2; exit 1; }
	[ ! -e "$TL_PT_TREE/CMakeLists.txt" ] || { echo "the tree is in reach" >&2; exit 1; }
	log=$TL_PT_ROOT/log
	wait_for() { # SECONDS COMMAND...: until the command succeeds
		local seconds=$1
		shift
		for _ in $(seq $((seconds * 10))); do
			"$@" >/dev/null 2>&1 && return 0
			sleep 0.1
		done
		echo "timed out: $*" >&2
		return 1
	}

	tl_start_display
	trayer --edge top --align left --widthtype request --height 24 \
		--SetDockType true --expand false >"$log/trayer.log" 2>&1 &
	wait_for 10 sh -c 'xdotool search --classname trayer | grep -q .'

	tracklore-cdfs daemon --no-drives --ready-fd 4 4>"$log/cdfs-ready" 2>"$log/cdfs.log" &
	cdfsd=$!
	tl_wait_ready "$log/cdfs-ready" $cdfsd "$log/cdfs.log" "the installed CD file system"
	echo $cdfsd >"$log/cdfs.pid"

	echo "== tracklore adds its icon to the tray"
	tracklore
	tracklore-deskbar list | tee "$log/list"
	grep -q '^item.*Tracklore.*route=xembed' "$log/list"
	tracklore-deskbar png Tracklore "$log/icon.png"
	file "$log/icon.png" | grep -q 'PNG image data, 16 x 16'
	autostart=$HOME/.config/autostart/tracklore-deskbar.desktop
	wait_for 10 test -s "$autostart"
	grep -qx 'TryExec=/usr/lib/.*/tracklore/deskbar' "$autostart"

	echo "== the libraries come from the installed package"
	# The host's log writer is a child of the host under the same name.
	host=$(ps -o pid=,ppid=,comm= -u "$(id -u)" | awk '$3 == "deskbar" {
		name[$1] = 1; parent[$1] = $2 }
		END { for (pid in name) if (!(parent[pid] in name)) print pid }')
	[ -n "$host" ] || { echo "no Deskbar host runs" >&2; exit 1; }
	echo "$host" >"$log/host.pid"
	for pid in $host $cdfsd; do
		grep -q ' /usr/lib/[^/]*/tracklore/libkits.so$' /proc/$pid/maps
		! grep -E "$TL_PT_TREE|/build" /proc/$pid/maps
	done
	grep -q ' /usr/lib/[^/]*/tracklore/Tracklore$' /proc/$host/maps

	echo "== a simulated disc is named"
	tracklore-deskbar click Tracklore
	tracklore-cdfs mount --frames 150,18000,36000 --leadout 51040
	todo=$HOME/.config/cdda/TODO
	wait_for 30 sh -c "[ -z \"\$(ls -A '$todo')\" ]"
	tracklore-cdfs list | tee "$log/volumes"
	grep -q 'Harbour Lights' "$log/volumes"
	ls "$HOME/.local/share/volumes/"*/cdda | tee "$log/tracks"
	grep -q ' - Low Tide' "$log/tracks"

	echo "== the settings window opens with the settings from before"
	tracklore-deskbar click Tracklore secondary
	wait_for 30 sh -c 'tracklore-deskbar list | grep -q "menu open:"'
	tracklore-deskbar menu "Settings ..."
	wait_for 10 sh -c 'tracklore-deskbar list | grep "\"Tracklore Config\"" | grep -q hidden=no'
	tracklore-deskbar dump "window:Tracklore Config" >"$log/settings"
	grep -A1 '"CDDBHost"' "$log/settings" | grep -q 'text="127.0.0.1"'
	import -window root "$log/screen.png"

	echo "== every manual page opens"
	for page in tracklore tracklore-deskbar tracklore-cdfs tlsettings tracklore-cddbd; do
		MANPAGER=cat MANWIDTH=80 man "$page" >"$log/man-$page.txt"
		grep -q '^NAME' "$log/man-$page.txt"
	done
	# The display stays until the purge has been watched: a host whose
	# display goes away ends, as at the end of a session.
	echo "$tl_xvfb_pid" >"$log/xvfb.pid"
	exit 0
fi

# In a network and mount namespace of the test's own: the tree hidden, the
# CDDB server on its loopback, port 80.
if [ "${1:-}" = --namespace ]; then
	ip link set lo up
	mount -t tmpfs -o size=1m tracklore-hidden "$TL_PT_TREE"
	# A desktop's /dev/fuse is open to every user (udev's rule); a
	# container's may be root's only.
	if [ "$(stat -c %a /dev/fuse)" != 666 ]; then
		mknod -m 0666 "$TL_PT_ROOT/fuse" c 10 229
		mount --bind "$TL_PT_ROOT/fuse" /dev/fuse
	fi
	cddbd=/usr/bin/tracklore-cddbd
	"$cddbd" --db "$TL_PT_ROOT/cddb" --address 127.0.0.1 --port 80 --ready-fd 3 \
		3>"$TL_PT_ROOT/log/cddbd-ready" >"$TL_PT_ROOT/log/cddbd.log" 2>&1 &
	server=$!
	trap 'kill $server 2>/dev/null || true' EXIT
	tl_wait_ready "$TL_PT_ROOT/log/cddbd-ready" $server "$TL_PT_ROOT/log/cddbd.log" \
		"the installed CDDB server"
	runuser -u "$TL_PT_USER" -- env -i HOME="$TL_PT_HOME" USER="$TL_PT_USER" \
		LOGNAME="$TL_PT_USER" PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$TL_PT_ROOT/run" \
		TL_PT_ROOT="$TL_PT_ROOT" TL_PT_TREE="$TL_PT_TREE" \
		bash "$TL_PT_ROOT/scripts/test-package.sh" --user

	echo "== purged while the host and the daemon run"
	apt-get purge -y -q tracklore >"$TL_PT_ROOT/log/purge.log" 2>&1
	for pid in $(cat "$TL_PT_ROOT/log/host.pid" "$TL_PT_ROOT/log/cdfs.pid"); do
		kill -0 "$pid" || { echo "process $pid ended with the purge" >&2; exit 1; }
	done
	entry=$TL_PT_HOME/.config/autostart/tracklore-deskbar.desktop
	tryexec=$(sed -n 's/^TryExec=//p' "$entry")
	[ ! -e "$tryexec" ] || { echo "the autostart entry still starts $tryexec" >&2; exit 1; }
	xvfb=$(cat "$TL_PT_ROOT/log/xvfb.pid")
	kill -TERM "$xvfb"
	for _ in $(seq 100); do
		kill -0 "$xvfb" 2>/dev/null || break
		sleep 0.1
	done
	exit 0
fi

[ "$(id -u)" = 0 ] || { echo "the installed-package test runs as root" >&2; exit 1; }
if dpkg-query -W -f='${Status}' tracklore 2>/dev/null | grep -q "ok installed"; then
	echo "tracklore is installed on this machine: the test needs it absent" >&2
	exit 1
fi
settings_tool=$tl_root/build/tools/settings/tlsettings
[ -x "$settings_tool" ] || { echo "$settings_tool is missing: build first" >&2; exit 1; }

"$tl_root/scripts/package.sh"
deb=$(ls "$tl_root"/build/tracklore_*.deb)
echo "== the package: $(du -k "$deb" | cut -f1) KiB; $(dpkg-deb -f "$deb" Depends)"

TL_PT_ROOT=$(mktemp -d /tmp/tracklore-pkgtest-XXXXXX)
TL_PT_USER=tlpkg$$
TL_PT_HOME=$TL_PT_ROOT/home
TL_PT_TREE=$tl_root
export TL_PT_ROOT TL_PT_USER TL_PT_HOME TL_PT_TREE
out=$tl_root/build/package-test
user_made=
cleanup() {
	local status=$?
	set +e
	if [ -n "$user_made" ]; then
		# Only the test's own user runs these.
		for _ in $(seq 50); do
			pids=$(ps -o pid= -u "$TL_PT_USER")
			[ -n "$pids" ] || break
			for pid in $pids; do
				kill -KILL "$pid" 2>/dev/null
			done
			sleep 0.1
		done
		userdel "$TL_PT_USER" || echo "cannot remove the user $TL_PT_USER" >&2
	fi
	if dpkg-query -W -f='${Status}' tracklore 2>/dev/null | grep -q "ok installed"; then
		apt-get purge -y -q tracklore >/dev/null 2>&1
	fi
	rm -rf "$out"
	cp "$TL_PT_HOME/.local/state/deskbar/deskbar.log" "$TL_PT_ROOT/log/" 2>/dev/null
	cp -r "$TL_PT_ROOT/log" "$out" 2>/dev/null
	rm -rf "$TL_PT_ROOT"
	[ $status = 0 ] || echo "the installed-package test failed; its logs are in $out" >&2
	exit $status
}
trap cleanup EXIT
trap "exit 130" INT TERM
chmod 0755 "$TL_PT_ROOT"
mkdir -p "$TL_PT_ROOT/log" "$TL_PT_ROOT/scripts"
cp "$tl_root/scripts/test-package.sh" "$tl_root/scripts/lib.sh" "$TL_PT_ROOT/scripts/"
cp -r "$tl_root/tests/fixtures/cddb" "$TL_PT_ROOT/cddb"
cp "$deb" "$TL_PT_ROOT/"
useradd --create-home --home-dir "$TL_PT_HOME" --shell /bin/bash "$TL_PT_USER"
user_made=yes
mkdir -m 0700 "$TL_PT_ROOT/run"
# Settings and records from before, written by the build tree's tool.
HOME=$TL_PT_HOME XDG_CONFIG_HOME=$TL_PT_HOME/.config DBUS_SESSION_BUS_ADDRESS= \
	"$settings_tool" set cddb_host string 127.0.0.1 >/dev/null
HOME=$TL_PT_HOME XDG_CONFIG_HOME=$TL_PT_HOME/.config DBUS_SESSION_BUS_ADDRESS= \
	"$settings_tool" set filename_format string '%n - %t' >/dev/null
chown -R "$TL_PT_USER:" "$TL_PT_HOME" "$TL_PT_ROOT/run" "$TL_PT_ROOT/log"

# The same package under an older version, to upgrade from.
older=$TL_PT_ROOT/older.deb
dpkg-deb -R "$deb" "$TL_PT_ROOT/older"
sed -i 's/^Version: .*/&~older/' "$TL_PT_ROOT/older/DEBIAN/control"
dpkg-deb -b "$TL_PT_ROOT/older" "$older" >/dev/null
rm -rf "$TL_PT_ROOT/older"

echo "== apt installs an older package, upgrades it, and installs it again"
apt_install() {
	apt-get install -y -q "$@" >>"$TL_PT_ROOT/log/install.log" 2>&1 \
		|| { cat "$TL_PT_ROOT/log/install.log" >&2; exit 1; }
}
apt_install "$older"
apt_install "$TL_PT_ROOT/$(basename "$deb")"
apt_install --reinstall "$TL_PT_ROOT/$(basename "$deb")"
[ "$(dpkg-query -W -f='${Version}' tracklore)" = "$(dpkg-deb -f "$deb" Version)" ]
dpkg -L tracklore >"$TL_PT_ROOT/files"
# The CD file system's unit is each user's to enable; the package starts it
# for nobody.
if [ -e /etc/systemd/user/default.target.wants/tracklore-cdfs.service ]; then
	echo "the package enabled the CD file system's unit for every user" >&2
	exit 1
fi

unshare -m -n -- bash "$TL_PT_ROOT/scripts/test-package.sh" --namespace

echo "== nothing of the package is left"
if dpkg -L tracklore >/dev/null 2>&1; then
	echo "dpkg still lists files of tracklore" >&2
	exit 1
fi
left=0
while read -r file; do
	case $file in /usr/* | /etc/*) ;; *) continue ;; esac
	if [ -e "$file" ] && [ ! -d "$file" ] || [ -L "$file" ]; then
		echo "left behind: $file" >&2
		left=1
	fi
done <"$TL_PT_ROOT/files"
for folder in /usr/lib/*/tracklore /usr/share/tracklore /usr/share/doc/tracklore; do
	[ ! -e "$folder" ] || { echo "left behind: $folder" >&2; left=1; }
done
[ $left = 0 ]
echo "== the installed package passed"
