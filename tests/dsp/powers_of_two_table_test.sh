#!/usr/bin/env bash
# dsp/PowersOfTwoTable.h is what its generator writes, in the project's
# format: a table edited by hand or left behind by a changed generator fails.
set -euo pipefail
root="$1"
expected="$(python3 "$root/tools/tables/powers_of_two_table.py" |
  clang-format --style=file --assume-filename="$root/dsp/PowersOfTwoTable.h")"
if ! diff <(printf '%s\n' "$expected") "$root/dsp/PowersOfTwoTable.h" >/dev/null; then
  echo "dsp/PowersOfTwoTable.h differs from what tools/tables/powers_of_two_table.py writes" >&2
  exit 1
fi
echo "dsp/PowersOfTwoTable.h is current"
