#!/usr/bin/env bash
# The program's folders stand on floors, and an include goes down or stays on its floor,
# never up: base < platform < serial < screen < link < scrollback < files < config <
# core. The exceptions below are the upward includes that remain, each with the reason
# it is still there. Prints each offending include and fails when there is one.
set -uo pipefail
cd "$(dirname "$0")/.."
floors=(base platform serial screen link scrollback files config core)

# file:header pairs allowed to include upward, or *:header for every file. Floors
# above reach down through hooks that they join at start-up (core/program_state.cpp):
# received text's sinks, the status poll's hooks, the program end, the silent
# controller's configuration. Two kinds of upward include remain, and with them the
# only folders that include each other: config with screen, link and scrollback (the
# settings record), screen with link and files (the status line, the message line).
exceptions=(
  # The settings record and the colours are read on every floor; their file shares
  # config/ with the installation screen and the configuration file above. Moving it
  # down would touch every file of the program for no change in what depends on what.
  "*:config/settings.h"
  # The status line shows the link, the word-out switch, the mode and the capture: it
  # is a view of the floors above it, which redraw it on each change. A copy of their
  # state on its own floor would be a second truth to keep in step.
  "screen/status_line.cpp:link/link_state.h"
  "screen/status_line.cpp:link/operating_modes.h"
  "screen/status_line.cpp:link/receive_path.h"
  "screen/status_line.cpp:files/capture_file.h"
  # An error message sounds its alert pattern on the speaker.
  "screen/message_window.cpp:link/alerts.h"
  # The scrollback viewer's ALT-F writes the store to the capture file through ALT-F's
  # dialog (files includes nothing of scrollback).
  "scrollback/scrollback_viewer.cpp:files/capture_dialog.h"
  "scrollback/scrollback_viewer.cpp:files/capture_file.h"
  # The call list's entry asks its fields with the one-line input fields (config
  # includes nothing of the call list).
  "files/call_list.cpp:config/input_fields.h"
)

floor_of() {
  local i
  for i in "${!floors[@]}"; do
    if [ "${floors[$i]}" = "$1" ]; then
      echo "$i"
      return
    fi
  done
  echo -1
}

allowed() {
  local e
  for e in "${exceptions[@]}"; do
    [ "$e" = "$1:$2" ] || [ "$e" = "*:$2" ] && return 0
  done
  return 1
}

status=0
for from in serial screen link scrollback files config core; do
  [ -d "$from" ] || continue
  mine=$(floor_of "$from")
  while IFS=: read -r file line header; do
    to=${header%%/*}
    theirs=$(floor_of "$to")
    [ "$theirs" -gt "$mine" ] || continue
    allowed "$file" "$header" && continue
    echo "$file:$line: includes $header, a floor above ($to over $from)"
    status=1
  done < <(grep -rnoE '#include "[a-z_]+/[a-z_0-9/]+\.h"' "$from" |
           sed -E 's/#include "(.*)"$/\1/')
done
exit $status
