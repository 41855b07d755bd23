#!/usr/bin/env bash
# The seam to Linux: the Linux-only mechanisms (threads, inotify, extended
# attributes, descriptor, folder and stat calls, X11, FreeType, fontconfig,
# libpng, GIO, OpenSSL) are included in kits/host/ and nowhere else, apart from the
# tools, the tests of the tools (tests/tools/: they drive Linux programs such
# as the CD file system from outside, down to its errno answers) and the
# tests' helpers in tests/support/. Prints file:line for each
# other include of their headers and fails when there is one.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

headers='pthread\.h|sys/inotify\.h|(sys|attr)/xattr\.h|attr/[^>"]+|dirent\.h'
headers+='|(sys/)?fcntl\.h|sys/stat\.h|sys/statvfs\.h|sys/file\.h'
headers+='|X11/[^>"]+|ft2build\.h|freetype2?/[^>"]+|fontconfig/[^>"]+'
headers+='|png\.h|pngconf\.h|gio/[^>"]+|glib(-object)?\.h|glib/[^>"]+|gobject/[^>"]+'
headers+='|openssl/[^>"]+'
include="^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]($headers)[>\"]"

# The platform's public headers carry the POSIX types of their calls
# (struct stat in BStatable::GetStat).
public_types='^kits/headers/[^:]+:[0-9]+:[[:space:]]*#[[:space:]]*include[[:space:]]*<sys/stat\.h>'

hits=$(find kits tracklore bench tests \
		\( -path kits/host -o -path tests/support -o -path tests/tools \) -prune -o \
		-type f \( -name '*.h' -o -name '*.hpp' -o -name '*.c' -o -name '*.cc' \
			-o -name '*.cpp' \) -print 2>/dev/null \
	| sort | xargs -r grep -HnE "$include" | grep -vE "$public_types" || true)

if [ -n "$hits" ]; then
	echo "$hits"
	echo "check-seam: $(echo "$hits" | wc -l) include(s) of Linux mechanisms outside kits/host/;" \
		"reach them through a host header (tests: through tests/support/)" >&2
	exit 1
fi
echo "check-seam: no Linux mechanism is included outside kits/host/"
