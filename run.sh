#!/usr/bin/env bash
# Builds and starts TELVARA. With TELVARA_COM1 unset it starts the stand-in controller
# pk232sim on a pseudo-terminal and talks to that; with TELVARA_COM1 set (for example
# /dev/ttyUSB0) it talks to the real PK-232 there. The station's files go to the
# station folder in the data home, as the installed program keeps them, never into
# this checkout. With --practice it opens two practice stations whose stand-ins are
# linked (tools/practice.sh; further options go to both stand-ins, for example
# --channel-errors 10).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
echo "Building TELVARA (the first time takes a minute)..." >&2
"$here/tools/prepare.sh"
station="${XDG_DATA_HOME:-$HOME/.local/share}/telvara"
mkdir -p "$station"

if [ "${1:-}" = --practice ]; then
  shift
  exec "$here/tools/practice.sh" "$@"
fi

if [ -n "${TELVARA_COM1:-}" ]; then
  exec "$here/build/telvara" -C "$station"
fi

dir="$(mktemp -d)"
"$here/build/pk232sim" --link "$dir/pk232" --transcript "$dir/transcript.txt" &
sim=$!
trap 'kill $sim 2>/dev/null; wait $sim 2>/dev/null; rm -rf "$dir"' EXIT
for _ in $(seq 50); do [ -e "$dir/pk232" ] && break; sleep 0.1; done
TELVARA_COM1="$dir/pk232" "$here/build/telvara" -C "$station"
