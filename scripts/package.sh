#!/usr/bin/env bash
# Builds the Debian package from a clean copy of the tree (its tracked and
# new files, no build folders) into build/: tracklore_VERSION_ARCH.deb, with
# its build log (build/package.log) and lintian's report
# (build/lintian.txt). Needs scripts/setup.sh, debhelper and lintian.
# The package's own build skips the tests (the tree's builds run them);
# it runs TL_JOBS jobs at once.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

out=$tl_root/build
mkdir -p "$out"
work=$(mktemp -d /tmp/tracklore-package-XXXXXX)
trap 'rm -rf "$work"' EXIT

mkdir "$work/tracklore"
if git -C "$tl_root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
	git -C "$tl_root" ls-files -z --cached --others --exclude-standard \
		| (cd "$tl_root" && xargs -0 -r sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh) \
		| tar -C "$tl_root" --null -T - -cf - | tar -C "$work/tracklore" -xf -
else
	tar -C "$tl_root" --exclude='./build*' -cf - . | tar -C "$work/tracklore" -xf -
fi

echo "== building the package (log: $out/package.log)"
if ! (cd "$work/tracklore" \
	&& DEB_BUILD_OPTIONS="nocheck parallel=$tl_jobs" \
		dpkg-buildpackage -b -us -uc) >"$out/package.log" 2>&1; then
	tail -40 "$out/package.log" >&2
	echo "the package did not build; the whole log is in $out/package.log" >&2
	exit 1
fi

echo "== the menu entry and the metainfo"
staged=$work/tracklore/debian/tracklore/usr/share
desktop-file-validate "$staged/applications/tracklore.desktop"
appstreamcli validate --no-net --pedantic "$staged"/metainfo/*.metainfo.xml

echo "== lintian"
if ! lintian --fail-on error,warning --info "$work"/*.changes \
	>"$out/lintian.txt" 2>&1; then
	cat "$out/lintian.txt" >&2
	echo "lintian found faults in the package" >&2
	exit 1
fi
grep -v '^running with root privileges' "$out/lintian.txt" || true

rm -f "$out"/tracklore_*.deb "$out"/tracklore-dbgsym_*.deb
for deb in "$work"/*.deb; do
	mv "$deb" "$out/"
done

echo "== $(ls "$out"/tracklore_*.deb)"
