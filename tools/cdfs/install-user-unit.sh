#!/usr/bin/env bash
# Installs the cdfs daemon as a systemd user unit of the calling user, and
# enables and starts it. The built tool is taken from the build folder given
# (default build/).
#   tools/cdfs/install-user-unit.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
cdfs=$build/tools/cdfs/cdfs
[ -x "$cdfs" ] || { echo "$cdfs is missing: build first" >&2; exit 1; }
units=${XDG_CONFIG_HOME:-$HOME/.config}/systemd/user
mkdir -p "$units"
sed "s|@CDFS@|$cdfs|" "$here/tracklore-cdfs.service" > "$units/tracklore-cdfs.service"
systemd-analyze verify "$units/tracklore-cdfs.service"
systemctl --user daemon-reload
systemctl --user enable --now tracklore-cdfs.service
