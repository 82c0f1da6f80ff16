#!/usr/bin/env bash
# The manual pages format without a single warning, by groff and by man.
set -euo pipefail
status=0
for page in "$@"; do
  warnings="$(groff -ww -z -man "$page" 2>&1)$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)"
  if [ -n "$warnings" ]; then
    echo "$page:"; echo "$warnings"; status=1
  fi
done
exit $status
