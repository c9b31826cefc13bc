#!/usr/bin/env bash
# The aarch64 modules rendered by the cross-built hosts under qemu-user
# against the x86-64 modules rendered by the x86-64 hosts, the same clip and
# settings for both: the VST 3 module through vst3host (64-bit and 32-bit
# processing; defaults, settings, 16x, 44.1 kHz, automated) and the CLAP
# module (64-bit) through vst3host, the LV2 module
# through lv2render against lilv's lv2apply (the same but automated, which
# lv2apply cannot do). On an x86-64 CPU with FMA the two C libraries give
# the same pow and tan results, so every sample must be identical; on one
# without, x86-64 glibc takes other variants that round some results a unit
# in the last place apart: then 1e-9 is allowed (or one float step in
# 32-bit output) and the count that differ is printed.
#   compare_with_x86_64.sh <x86-64 build> <aarch64 build>
set -euo pipefail
x86="$(cd "$1" && pwd)"
arm="$(cd "$2" && pwd)"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
qemu="${VARNOK_QEMU:-qemu-aarch64}"
xhost="$x86/tools/host/vst3host"
ahost="$arm/tools/host/vst3host"
alv2="$arm/tools/lv2render/lv2render"
for f in "$xhost" "$ahost" "$alv2" "$x86/VARNOK.vst3" "$arm/VARNOK.vst3" "$x86/lv2/VARNOK.lv2" "$arm/lv2/VARNOK.lv2" \
  "$x86/clap/VARNOK/VARNOK.clap" "$arm/clap/VARNOK/VARNOK.clap" \
  "$x86/tools/demo/varnok_democlip"; do
  [ -e "$f" ] || { echo "missing: $f" >&2; exit 1; }
done
# glibc's FMA variants also stay off where GLIBC_TUNABLES masks FMA (which
# shows this script's other branch on a CPU that has it).
if grep -qw fma /proc/cpuinfo && [[ "${GLIBC_TUNABLES:-}" != *-FMA* ]]; then
  limit=0
  echo "the x86-64 C library takes its FMA variants here: every sample must be identical"
else
  limit=1e-9
  echo "the x86-64 C library takes variants without FMA here: differences up to 1e-9 (or one float step) allowed"
fi
uri="https://www.quillmarsh.com/plugins/VARNOK"
work="$(mktemp -d "${TMPDIR:-/tmp}/varnok_compare_arm.XXXXXX")"
trap 'rm -rf "$work"' EXIT
failed=0

# Three seconds of the demo clip at each rate, long enough for the filters
# to settle and the automation to sweep, short enough for the emulator; as
# 32-bit floats, which lv2apply also writes out.
for rate in 48000 44100; do
  "$x86/tools/demo/varnok_democlip" "$work/clip-$rate.wav" --seconds 3 --rate "$rate" >/dev/null
  sox "$work/clip-$rate.wav" -e floating-point -b 32 "$work/in-$rate.wav"
done

# compare NAME X86_FILE ARM_FILE BITS: in 32-bit output a sample the two
# builds compute 1e-13 apart may round to neighbouring floats, so without
# the FMA variants one float step is allowed there beside 1e-9.
compare() {
  local bound="$limit"
  [ "$limit" != 0 ] && [ "$4" = 32 ] && bound=float-step
  printf '%-40s ' "$1"
  python3 "$here/../max_difference.py" "$2" "$3" "$bound" || failed=1
}

# name|rate|VST 3 arguments|LV2 controls ("-" where lv2apply has no match)
cases=(
  "defaults|48000||"
  "settings|48000|--set Boost=8 --set Frequency=3 --set Output=-15|-c boost 8 -c frequency 3 -c output -15"
  "16x|48000|--set Oversampling=1 --set Boost=12 --set Frequency=5 --set Output=-10|-c oversampling 1 -c boost 12 -c frequency 5 -c output -10"
  "44.1 kHz, 16x|44100|--set Oversampling=1 --set Boost=4 --set Frequency=2|-c oversampling 1 -c boost 4 -c frequency 2"
  "automated, 16x|48000|--set Oversampling=1 --automate Boost=0:-16,3:32 --automate Frequency=0:0,3:6 --automate Output=0:6,3:-12 --block 256|-"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name rate vst3 lv2 <<<"$entry"
  read -r -a vst3_args <<<"$vst3"
  in="$work/in-$rate.wav"
  tag="$work/$(tr -cs 'a-z0-9' '_' <<<"$name")"
  for bits in 64 32; do
    "$xhost" render "$x86/VARNOK.vst3" "$in" "$tag-$bits-x86.wav" --encoding double --bits "$bits" --quiet \
      "${vst3_args[@]}"
    "$qemu" "$ahost" render "$arm/VARNOK.vst3" "$in" "$tag-$bits-arm.wav" --encoding double --bits "$bits" --quiet \
      "${vst3_args[@]}"
    compare "VST 3, $name, $bits-bit" "$tag-$bits-x86.wav" "$tag-$bits-arm.wav" "$bits"
  done
  # The CLAP module through the same host and settings, 64-bit.
  "$xhost" render "$x86/clap/VARNOK/VARNOK.clap" "$in" "$tag-clap-x86.wav" --encoding double --bits 64 --quiet \
    "${vst3_args[@]}"
  "$qemu" "$ahost" render "$arm/clap/VARNOK/VARNOK.clap" "$in" "$tag-clap-arm.wav" --encoding double --bits 64 \
    --quiet "${vst3_args[@]}"
  compare "CLAP, $name, 64-bit" "$tag-clap-x86.wav" "$tag-clap-arm.wav" 64
  [ "$lv2" = "-" ] && continue
  read -r -a lv2_args <<<"$lv2"
  LV2_PATH="$x86/lv2:/usr/lib/lv2" lv2apply -i "$in" -o "$tag-lv2-x86.wav" "${lv2_args[@]}" "$uri" >/dev/null
  LV2_PATH="$arm/lv2:/usr/lib/lv2" "$qemu" "$alv2" -i "$in" -o "$tag-lv2-arm.wav" "${lv2_args[@]}" "$uri"
  compare "LV2, $name" "$tag-lv2-x86.wav" "$tag-lv2-arm.wav" 32
done
exit "$failed"
