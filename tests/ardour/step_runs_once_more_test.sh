#!/usr/bin/env bash
# The retry of ardour_test.sh: with VARNOK_ARDOUR_FAILS_FIRST its first Lua
# step fails as Ardour's own failure; the step must run once more and the
# test pass when that second attempt does.
#   step_runs_once_more_test.sh <the arguments of an ardour_test.sh session>
set -uo pipefail
out="$(VARNOK_ARDOUR_FAILS_FIRST=1 bash "$(dirname "${BASH_SOURCE[0]}")/ardour_test.sh" "$@" 2>&1)"
status=$?
echo "$out"
if ! grep -q "running that step once more" <<<"$out"; then
  echo "step_runs_once_more_test: the failed step did not run again" >&2
  exit 1
fi
if [ "$status" -ne 0 ]; then
  echo "step_runs_once_more_test: the test failed (exit $status) after the step's second attempt" >&2
  exit 1
fi
