#!/usr/bin/env bash
# Installs what building, running and testing Tracklore needs on Debian 12.
# Run as root; packages already present are left as they are.
set -euo pipefail

packages=(
	# build
	build-essential cmake pkg-config git
	# tests, benchmarks and fuzzing (libFuzzer is clang's); the code layout
	googletest libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
	clang-format
	# the Interface Kit: X11, text and PNG
	libx11-dev libxext-dev libfreetype-dev libfontconfig-dev fontconfig
	fonts-dejavu-core libpng-dev
	# a display, a tray and input for the window tests, screenshots
	xvfb xdotool trayer imagemagick x11-utils
	# desktop-file-validate for the Deskbar host's autostart entry
	desktop-file-utils
	# a StatusNotifierItem host (and XEmbed tray) for the tray tests
	xfce4-panel xfconf
	# a window manager and the clipboard from outside for the settings
	# window's tests
	openbox xclip
	# real peers of the network tests: an HTTP proxy and SOCKS 5 servers
	tinyproxy microsocks dante-server
	# the CDDB server tool, private network namespaces
	python3 iproute2 util-linux procps
	# the secret store: GIO's D-Bus client, and a Secret Service on a
	# private session bus for the tests
	libglib2.0-dev dbus dbus-x11 gnome-keyring libsecret-tools
	# HTTPS to the CDDB server (libssl3 at run time, verified against
	# ca-certificates); the tests make their own certificates with
	# python3-cryptography and check them with openssl
	libssl-dev openssl ca-certificates python3-cryptography
	# the CD audio file system: FUSE, libcdio with paranoia, udev's monitor;
	# for its tests an outside disc id (libdiscid), players that read the
	# WAV files (sox, ffmpeg) and systemd-analyze for its user unit
	libfuse3-dev fuse3 libcdio-dev libcdio-paranoia-dev libudev-dev
	libdiscid-dev sox ffmpeg systemd
	# the Debian package (scripts/package.sh) and its installed test
	debhelper dpkg-dev fakeroot lintian appstream man-db file
	# the lookup benchmark: libcddb as the peer client it is measured
	# against, strace for its system-call census
	libcddb2-dev strace
)

missing=()
for p in "${packages[@]}"; do
	dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
	export DEBIAN_FRONTEND=noninteractive
	apt-get update -q
	apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
