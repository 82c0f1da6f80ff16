#!/usr/bin/env bash
# The rooms and which way their includes run. base/ is under everything: header-only
# names (registers, tables, the string type) that every room may include, and it
# includes nothing of the program or the platform. The PC (platform/pc) is the ground
# floor of the platform: it includes nothing of the host or DOS rooms, which reach it
# through its interfaces. The program sees the machine as a DOS program does: its
# subsystems include the pc and dos rooms, never the host room, and the rooms include
# nothing of the program but its string type (core/text.h, header-only: the
# language's, as the DOS runtime's string was). Prints each offending include and fails
# when there is one.
set -uo pipefail
cd "$(dirname "$0")/.."
program="core serial link screen scrollback config files"
rooms="platform/pc platform/dos platform/host"
status=0
for dir in $program; do
  [ -d "$dir" ] || continue
  if grep -rn '#include "platform/host/' "$dir"; then status=1; fi
done
for room in $rooms; do
  if grep -rnE "#include \"($(echo $program | tr ' ' '|'))/" "$room" | grep -v '"core/text.h"'; then
    status=1
  fi
done
if grep -rnE '#include "platform/(host|dos)/' platform/pc; then
  echo "platform/pc includes the host or DOS room" >&2
  status=1
fi
if [ -d base ]; then
  if grep -rnE "#include \"($(echo $program $rooms platform | tr ' ' '|'))/" base; then
    echo "base/ includes the program or the platform" >&2
    status=1
  fi
  if ls base/*.cpp 2>/dev/null; then
    echo "base/ is header-only" >&2
    status=1
  fi
fi
if ls platform/*.h platform/*.cpp 2>/dev/null; then
  echo "platform files outside the rooms pc/, dos/ and host/" >&2
  status=1
fi
exit $status
