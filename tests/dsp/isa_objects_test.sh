#!/usr/bin/env bash
# The objects built for AVX2 or AVX-512 must not define any function the
# linker may merge with another object's copy (weak symbols: inline functions
# and template instances on shared types). Such a copy, built for a wider
# instruction set, could stand in for the baseline one and fault on a CPU
# without it. Data (the shaper's curve) is the same bytes in every object and
# may be shared.
# Arguments: the object files.
set -euo pipefail
shared="$(nm -C --defined-only "$@" | awk 'NF >= 3 && ($2 == "W" || $2 == "w") { $1 = ""; print }')"
if [ -n "$shared" ]; then
  echo "functions built for a wider instruction set that other objects may share:" >&2
  echo "$shared" >&2
  exit 1
fi
count="$(nm --defined-only "$@" | awk 'NF >= 3 && $2 == "T"' | wc -l)"
if [ "$count" -eq 0 ]; then
  echo "no entry points found in: $*" >&2
  exit 1
fi
echo "objects for a wider instruction set: $count entry points, no shared functions"
