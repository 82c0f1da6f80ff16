#!/usr/bin/env bash
# Builds TELVARA and runs the whole test suite: unit tests on the fake machine and
# end-to-end tests of the built program in tmux against the stand-in controller.
set -euo pipefail
cd "$(dirname "$0")"
tools/prepare.sh
# The end-to-end cases spend their time waiting on the line's and the controller's pace,
# not on a core: eight at a time at least, so that a 2-core machine is not idle meanwhile.
jobs=$(nproc)
[ "$jobs" -ge 8 ] || jobs=8
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300
