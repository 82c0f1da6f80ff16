#!/usr/bin/env bash
# Builds the Debian package from the build folder $1, unpacks it into a temporary folder
# and checks what it holds: its fields, the files, and that the unpacked programs run.
set -euo pipefail
build="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
(cd "$build" && cpack -G DEB -B "$tmp/out" >"$tmp/cpack.log" 2>&1) || { cat "$tmp/cpack.log"; exit 1; }
deb="$(ls "$tmp"/out/telvara_*.deb)"
fail() { echo "debian package: $*" >&2; exit 1; }

[ "$(dpkg-deb -f "$deb" Package)" = telvara ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Section)" = hamradio ] || fail "section"
dpkg-deb -f "$deb" Depends | grep -q 'libc6' || fail "no shared-library dependencies found"
[ "$(dpkg-deb -f "$deb" Description | wc -l)" -gt 2 ] || fail "no long description"
maintainer="$(dpkg-deb -f "$deb" Maintainer)"
case "$maintainer" in *@localhost*|"") fail "maintainer '$maintainer' is no address";; esac

dpkg-deb -x "$deb" "$tmp/root"
for f in usr/bin/telvara usr/bin/pk232sim usr/share/man/man1/telvara.1.gz \
         usr/share/man/man1/pk232sim.1.gz usr/share/doc/telvara/README.md \
         usr/share/doc/telvara/copyright usr/share/doc/telvara/changelog.gz; do
  [ -f "$tmp/root/$f" ] || fail "missing $f"
done
copyright="$tmp/root/usr/share/doc/telvara/copyright"
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' "$copyright" ||
  fail "copyright is not in the machine-readable format"
grep -q '^Files: \*$' "$copyright" && grep -q '^License: ' "$copyright" || fail "copyright names no licence"
"$tmp/root/usr/bin/telvara" --version </dev/null | grep -q '^telvara 1\.15 (build ' || fail "telvara --version"
"$tmp/root/usr/bin/pk232sim" --help </dev/null | grep -q '^usage: pk232sim' || fail "pk232sim --help"
MANWIDTH=80 man -l "$tmp/root/usr/share/man/man1/telvara.1.gz" 2>/dev/null | grep -q 'telvara -d /dev/ttyUSB0' ||
  fail "the installed manual page does not read"

# Debian's own check, where lintian is installed: no error and no warning.
if command -v lintian >/dev/null; then
  lintian --tag-display-limit 0 "$deb" 2>/dev/null | grep -E '^[EW]: ' && fail "lintian"
else
  echo "debian package: lintian is not installed, its check is left out" >&2
fi

# The same files by cmake --install into a prefix of one's choice.
cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
for f in bin/telvara bin/pk232sim share/man/man1/telvara.1.gz share/doc/telvara/README.md; do
  [ -f "$tmp/prefix/$f" ] || fail "cmake --install: missing $f"
done
