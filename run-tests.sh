#!/usr/bin/env bash
# Builds TELVARA and runs the whole test suite: unit tests on the fake machine and
# end-to-end tests of the built program in tmux against the stand-in controller.
set -euo pipefail
cd "$(dirname "$0")"
tools/prepare.sh
ctest --test-dir build --output-on-failure -j "$(nproc)" --timeout 300
