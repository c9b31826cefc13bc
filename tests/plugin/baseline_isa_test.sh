#!/usr/bin/env bash
# The built modules run on any x86-64 CPU: outside the code built for AVX2 or
# AVX-512 (the entry points named *Avx2 and *Avx512, which the chain calls
# only where the CPU has the set, and what they call, in namespaces named
# avx2 and avx512) no function holds a VEX- or EVEX-encoded instruction
# (every such mnemonic starts with v); and the AVX2 code uses no AVX-512
# registers (zmm, mask registers, xmm16 and up), so it runs on a CPU with
# AVX2 alone. Nowhere a fused multiply-add (FMA3, FMA4 or AVX-512's): it
# rounds once where the specified maths rounds twice, and the AVX-512 files
# are built with FMA available (clang counts it in AVX-512 F), so only
# -ffp-contract=off keeps it out.
# With --no-aligned-vector-moves (the Windows DLL, whose compiler assumes a
# stack aligned to 16 bytes only): no aligned vector move (movaps, movapd,
# movdqa in any encoding) in the AVX2 and AVX-512 functions, and none with a
# 32- or 64-byte register anywhere, so no spill can fault on a stack 16 bytes
# off a 32- or 64-byte boundary.
# Arguments: [--no-aligned-vector-moves] the module files; OBJDUMP names the
# disassembler (default objdump).
set -euo pipefail
status=0
aligned_check=0
if [ "${1:-}" = "--no-aligned-vector-moves" ]; then
  aligned_check=1
  shift
fi
functions_with() {
  # $1: module, $2: awk pattern of the instructions looked for
  "${OBJDUMP:-objdump}" -d --no-show-raw-insn -C "$1" |
    awk -v pattern="$2" '/^[0-9a-f]+ <.*>:$/ { fn = $0 } /^ +[0-9a-f]+:\t/ && $0 ~ pattern { print fn }' | sort -u
}
for module in "$@"; do
  outside="$(functions_with "$module" '^ +[0-9a-f]+:\t+v[a-z0-9]+' | grep -v -E 'Avx2|avx2::|Avx512|avx512::' || true)"
  wide="$(functions_with "$module" '%zmm|%k[0-7]|%[xy]mm(1[6-9]|2[0-9]|3[01])' | grep -v -E 'Avx512|avx512::' || true)"
  fused="$(functions_with "$module" '^ +[0-9a-f]+:\t+v4?fn?m(add|sub)')"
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
  if [ -n "$fused" ]; then
    echo "$module: fused multiply-adds in:" >&2
    echo "$fused" >&2
    status=1
  fi
  if [ -z "$outside" ] && [ -z "$wide" ] && [ -z "$fused" ]; then
    echo "$module: AVX instructions only in the AVX2 and AVX-512 functions, AVX-512 registers only in the latter, no fused multiply-add"
  fi
  if [ "$aligned_check" = 1 ]; then
    aligned_move='^ +[0-9a-f]+:\t+v?mov(aps|apd|dqa|dqa32|dqa64)[ \t]'
    aligned_in_wide="$(functions_with "$module" "$aligned_move" | grep -E 'Avx2|avx2::|Avx512|avx512::' || true)"
    aligned_wide_registers="$(functions_with "$module" "${aligned_move}.*%[yz]mm" || true)"
    if [ -n "$aligned_in_wide$aligned_wide_registers" ]; then
      echo "$module: aligned vector moves in the wide code:" >&2
      printf '%s\n' "$aligned_in_wide" "$aligned_wide_registers" | sort -u | grep . >&2
      status=1
    else
      echo "$module: no aligned vector move in the AVX2 and AVX-512 functions, none of 32 or 64 bytes anywhere"
    fi
  fi
done
exit $status
