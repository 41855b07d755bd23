# Shared by the entry scripts: building and the display for window tests.

tl_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Parallel jobs for building and for ctest: TL_JOBS, else the machine's cores.
tl_jobs=${TL_JOBS:-$(nproc)}
if ! [[ $tl_jobs =~ ^[1-9][0-9]*$ ]]; then
	echo "TL_JOBS must be a whole number above 0, not '$tl_jobs'" >&2
	exit 2
fi

# tl_build DIR [cmake options...]
tl_build() {
	local dir=$1
	shift
	cmake -S "$tl_root" -B "$tl_root/$dir" "$@" >/dev/null
	cmake --build "$tl_root/$dir" -j"$tl_jobs"
}

# Starts Xvfb on a free display and exports DISPLAY; tl_stop_display ends it.
tl_start_display() {
	local dfile
	dfile=$(mktemp)
	Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$dfile" 2>/dev/null &
	tl_xvfb_pid=$!
	for _ in $(seq 100); do
		[ -s "$dfile" ] && break
		kill -0 "$tl_xvfb_pid" 2>/dev/null || { echo "Xvfb did not start" >&2; return 1; }
		sleep 0.1
	done
	[ -s "$dfile" ] || { echo "Xvfb did not report a display" >&2; return 1; }
	export DISPLAY=":$(head -1 "$dfile")"
	rm -f "$dfile"
}

tl_stop_display() {
	if [ -n "${tl_xvfb_pid:-}" ]; then
		kill -TERM "$tl_xvfb_pid" 2>/dev/null || true
		wait "$tl_xvfb_pid" 2>/dev/null || true
		tl_xvfb_pid=
	fi
}

# tl_wait_ready FILE PID LOG WHAT: waits until the helper PID has written
# "ready" into FILE; when it ends first or takes over 10 s, shows its LOG
# and fails.
tl_wait_ready() {
	local file=$1 pid=$2 log=$3 what=$4
	for _ in $(seq 100); do
		grep -q ready "$file" 2>/dev/null && return 0
		kill -0 "$pid" 2>/dev/null || { cat "$log" >&2; echo "$what ended at start" >&2; return 1; }
		sleep 0.1
	done
	grep -q ready "$file" 2>/dev/null && return 0
	cat "$log" >&2
	echo "$what did not start" >&2
	return 1
}

# Runs a command in a private network namespace with its own loopback, where
# the tests may bind port 80. Root keeps its user ids (the SOCKS tests need
# real accounts); anybody else gets a user namespace of their own.
tl_in_netns() {
	local flags=-rn
	[ "$(id -u)" = 0 ] && flags=-n
	unshare $flags -- bash -c 'ip link set lo up && exec "$@"' netns "$@"
}
