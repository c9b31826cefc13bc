#!/usr/bin/env bash
# The Windows module's code runs on any x86-64 CPU and on any stack the
# Windows ABI allows: the instruction-set check of the Linux modules with
# its aligned-move check, on the DLL the build linked (its symbols name the
# functions), whose code must be the bundle's stripped copy byte for byte.
#   check_module_code.sh <linked DLL> <bundle's DLL>
set -euo pipefail
linked="$1" shipped="$2"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
prefix=x86_64-w64-mingw32
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$prefix-objcopy" -O binary --only-section=.text "$linked" "$work/linked.text"
"$prefix-objcopy" -O binary --only-section=.text "$shipped" "$work/shipped.text"
if ! cmp -s "$work/linked.text" "$work/shipped.text"; then
  echo "the bundle's DLL holds other code than $linked" >&2
  exit 1
fi
OBJDUMP="$prefix-objdump" bash "$here/../plugin/baseline_isa_test.sh" --no-aligned-vector-moves "$linked"
