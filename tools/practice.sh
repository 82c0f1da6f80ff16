#!/usr/bin/env bash
# Two practice stations side by side: two TELVARA programs, each with its own station
# folder, call and stand-in controller, the two stand-ins linked on one channel.
#   tools/practice.sh [PK232SIM OPTIONS...]   opens both (tmux panes, else two terminals)
#   tools/practice.sh station LETTER CALL SELCALL ROLE CHANNEL [OPTIONS...]
#                                             runs one station in this terminal
# The station folders are kept under $XDG_DATA_HOME/telvara/practice (logbook, files,
# the stand-in's transcript); the stand-ins' links and the channel's socket live in a
# temporary folder that the last station to end removes.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$here/build"
home="${XDG_DATA_HOME:-$HOME/.local/share}/telvara/practice"

# The built-in settings with the station's call and SELCALL, as a save writes them.
write_config() {
  local call="$1" selcall="$2"
  printf '%s\r\n' 1 9600 8 n 1 1016 4 760 3 1000 4 744 3 r n 1000 10 25 \
    ' 3.2768000000E+04' m 1000 112 31 32 79 112 62 30 116 206 N OFF ON "$call" "$selcall" \
    '***** Below this line extra commands for the PK232 *****'
}

station() {
  local letter="$1" call="$2" selcall="$3" role="$4" channel="$5"
  shift 5
  local folder="$home/station-$letter" link
  mkdir -p "$folder"
  [ -e "$folder/TELVARA.CFG" ] || write_config "$call" "$selcall" >"$folder/TELVARA.CFG"
  [ -e "$folder/hello.txt" ] || printf 'A file sent from %s: send it with ALT-S.\r\n' \
    "$call" >"$folder/hello.txt"
  link="$(dirname "$channel")/pk232-$letter"
  "$build/pk232sim" --link "$link" --transcript "$folder/pk232sim-transcript.txt" \
    "--peer$role" "$channel" "$@" &
  sim=$!
  run="$(dirname "$channel")"
  trap 'kill $sim 2>/dev/null; wait $sim 2>/dev/null; rmdir "$run" 2>/dev/null || true' EXIT
  for _ in $(seq 50); do [ -e "$link" ] && break; sleep 0.1; done
  "$build/telvara" -C "$folder" -d "$link" || true
}

# Both stations in two tmux panes, side by side when the terminal is wide enough,
# one above the other when it is tall enough, else in two windows (Ctrl-B n).
in_tmux() {
  local session="telvara-practice-$$" a="$1" b="$2" cols lines
  cols="$(tput cols 2>/dev/null || echo 80)"
  lines="$(tput lines 2>/dev/null || echo 25)"
  tmux new-session -d -s "$session" -x "$cols" -y "$lines" "$a"
  if [ "$cols" -ge 161 ]; then
    tmux split-window -h -t "$session" "$b"
  elif [ "$lines" -ge 51 ]; then
    tmux split-window -v -t "$session" "$b"
  else
    tmux new-window -t "$session" "$b"
    tmux select-window -t "$session:0"
    echo "The terminal holds one station at a time: Ctrl-B n shows the other." >&2
    sleep 2
  fi
  tmux attach -t "$session"
  if tmux has-session -t "$session" 2>/dev/null; then
    echo "The stations run on: tmux attach -t $session" >&2
  fi
}

in_terminals() {
  local a="$1" b="$2" terminal
  for terminal in x-terminal-emulator gnome-terminal xterm konsole; do
    command -v "$terminal" >/dev/null || continue
    [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || break
    "$terminal" -e bash -c "$a" &
    "$terminal" -e bash -c "$b" &
    return
  done
  echo "Neither tmux nor a graphical terminal is there. Start the stations in two" >&2
  echo "terminals yourself:" >&2
  echo "  $a" >&2
  echo "  $b" >&2
  exit 1
}

if [ "${1:-}" = station ]; then
  shift
  station "$@"
  exit
fi

run="$(mktemp -d "${TMPDIR:-/tmp}/telvara-practice-XXXXXX")"
self="$(printf '%q' "$here/tools/practice.sh")"
extra=""
for option in "$@"; do extra+=" $(printf '%q' "$option")"; done
a="$self station a DL1AAA DLAA -listen $(printf '%q' "$run/channel")$extra"
b="$self station b DL2BBB DLBB '' $(printf '%q' "$run/channel")$extra"
echo "Station A is DL1AAA (SELCALL DLAA), station B is DL2BBB (SELCALL DLBB);" >&2
echo "their folders are $home/station-a and station-b." >&2
if command -v tmux >/dev/null; then
  in_tmux "$a" "$b"
else
  in_terminals "$a" "$b"
fi
