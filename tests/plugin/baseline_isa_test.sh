#!/usr/bin/env bash
# The built modules run on any x86-64 CPU: outside the code built for AVX2 or
# AVX-512 (the entry points named *Avx2 and *Avx512, which the chain calls
# only where the CPU has the set, and what they call, in namespaces named
# avx2 and avx512) no function holds a VEX- or EVEX-encoded instruction
# (every such mnemonic starts with v); and the AVX2 code uses no AVX-512
# registers (zmm, mask registers, xmm16 and up), so it runs on a CPU with
# AVX2 alone.
# Arguments: the module files.
set -euo pipefail
status=0
functions_with() {
  # $1: module, $2: awk pattern of the instructions looked for
  objdump -d --no-show-raw-insn -C "$1" |
    awk -v pattern="$2" '/^[0-9a-f]+ <.*>:$/ { fn = $0 } /^ +[0-9a-f]+:\t/ && $0 ~ pattern { print fn }' | sort -u
}
for module in "$@"; do
  outside="$(functions_with "$module" '^ +[0-9a-f]+:\t+v[a-z0-9]+' | grep -v -E 'Avx2|avx2::|Avx512|avx512::' || true)"
  wide="$(functions_with "$module" '%zmm|%k[0-7]|%[xy]mm(1[6-9]|2[0-9]|3[01])' | grep -v -E 'Avx512|avx512::' || true)"
  if [ -n "$outside" ]; then
    echo "$module: AVX instructions outside the AVX2 and AVX-512 functions:" >&2
    echo "$outside" >&2
    status=1
  fi
  if [ -n "$wide" ]; then
    echo "$module: AVX-512 registers outside the AVX-512 functions:" >&2
    echo "$wide" >&2
    status=1
  fi
  if [ -z "$outside" ] && [ -z "$wide" ]; then
    echo "$module: AVX instructions only in the AVX2 and AVX-512 functions, AVX-512 registers only in the latter"
  fi
done
exit $status
