#!/usr/bin/env bash
# The program sees the machine as a DOS program does: its subsystems include the pc and
# dos rooms of the platform, never the host room, and the rooms include nothing of the
# program but its string type (core/text.h, header-only: the language's, as the DOS
# runtime's string was). Prints each offending include and fails when there is one.
set -uo pipefail
cd "$(dirname "$0")/.."
program="core serial link screen scrollback config files"
status=0
for dir in $program; do
  [ -d "$dir" ] || continue
  if grep -rn '#include "platform/host/' "$dir"; then status=1; fi
done
for room in platform/pc platform/dos platform/host; do
  if grep -rnE "#include \"($(echo $program | tr ' ' '|'))/" "$room" | grep -v '"core/text.h"'; then
    status=1
  fi
done
if ls platform/*.h platform/*.cpp 2>/dev/null; then
  echo "platform files outside the rooms pc/, dos/ and host/" >&2
  status=1
fi
exit $status
