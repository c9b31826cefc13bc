#!/usr/bin/env bash
# Two Linux builds of this tree (another compiler's, say) render the demo
# clip the same to the last bit: each build's host with its own module, in
# 64 and 32 bits, at 1x and 16x, with held and automated settings and an
# uneven block size. Every lane set in each build already gives its
# reference loop's bits, so equal renders make every lane set of both builds
# agree.
#   same_renders_test.sh <other build> <this build>
set -euo pipefail
other="$(cd "$1" && pwd)"
this="$(cd "$2" && pwd)"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
for build in "$other" "$this"; do
  for f in "$build/tools/host/vst3host" "$build/VARNOK.vst3"; do
    [ -e "$f" ] || { echo "missing: $f" >&2; exit 1; }
  done
done
[ -x "$this/tools/demo/varnok_democlip" ] || { echo "missing: $this/tools/demo/varnok_democlip" >&2; exit 1; }
work="$(mktemp -d "${TMPDIR:-/tmp}/varnok_same_renders.XXXXXX")"
trap 'rm -rf "$work"' EXIT
"$this/tools/demo/varnok_democlip" "$work/in.wav" >/dev/null

declare -A cases=(
  [1x-held]="--set Boost=4 --set Frequency=2 --set Output=-4"
  [1x-automated-block-37]="--automate Boost=0:-16,4:32 --automate Frequency=0:0,8:6 --block 37"
  [16x-held]="--set Oversampling=1 --set Boost=12 --set Frequency=5 --set Output=-10"
  [16x-automated]="--set Oversampling=1 --automate Boost=0:-16,4:32 --automate Frequency=0:0,8:6 --automate Output=0:6,8:-12"
)
failed=0
for name in $(printf '%s\n' "${!cases[@]}" | sort); do
  read -r -a args <<<"${cases[$name]}"
  for bits in 64 32; do
    for build in other this; do
      "${!build}/tools/host/vst3host" render "${!build}/VARNOK.vst3" "$work/in.wav" "$work/$name-$bits-$build.wav" \
        --encoding double --bits "$bits" --quiet "${args[@]}"
    done
    # The samples, not the files: libsndfile stamps the time into the header.
    printf '%-30s ' "$name, $bits-bit"
    python3 "$here/../max_difference.py" "$work/$name-$bits-other.wav" "$work/$name-$bits-this.wav" 0 ||
      failed=1
  done
done
exit "$failed"
