#!/usr/bin/env bash
# The built modules run on any x86-64 CPU: outside the code built for AVX2
# (the entry points named *Avx2, which the chain calls only where the CPU has
# AVX2, and what they call, all in namespaces named avx2) no function holds a
# VEX-encoded instruction (every AVX instruction's mnemonic starts with v).
# Arguments: the module files.
set -euo pipefail
status=0
for module in "$@"; do
  offenders="$(objdump -d --no-show-raw-insn -C "$module" |
    awk '/^[0-9a-f]+ <.*>:$/ { fn = $0 } /^ +[0-9a-f]+:\t+v[a-z0-9]+/ { print fn }' |
    sort -u | grep -v -E 'Avx2|avx2::' || true)"
  if [ -n "$offenders" ]; then
    echo "$module: AVX instructions outside the AVX2 functions:" >&2
    echo "$offenders" >&2
    status=1
  else
    echo "$module: AVX instructions only in the AVX2 functions"
  fi
done
exit $status
