#!/usr/bin/env bash
# The Windows module rendered by the cross-built host under Wine against the
# Linux module rendered by the Linux host: the demo clip and the host tests'
# settings, each output within the tolerance of the Linux one (the two C
# libraries round some pow/tan/exp results one unit in the last place
# apart); presets saved by both builds byte for byte equal, and each build
# renders the other's preset as its own; both list the same factory. The
# VST 3 bundles by default, the CLAP modules with `clap` (their presets are
# the state bytes).
#   compare_with_linux.sh <linux build> <windows build> [vst3|clap]
set -euo pipefail
failed=0
linux="$(cd "$1" && pwd)"
windows="$(cd "$2" && pwd)"
format="${3:-vst3}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
limit=1e-9
lhost="$linux/tools/host/vst3host"
whost="$windows/tools/host/vst3host.exe"
case "$format" in
  vst3) module="VARNOK.vst3" ;;
  clap) module="clap/VARNOK/VARNOK.clap" ;;
  *) echo "unknown format: $format" >&2; exit 2 ;;
esac
lbundle="$linux/$module"
wbundle="$windows/$module"
for f in "$lhost" "$whost" "$lbundle" "$wbundle" "$linux/tools/demo/varnok_democlip"; do
  [ -e "$f" ] || { echo "missing: $f" >&2; exit 1; }
done
export WINEPREFIX="${WINEPREFIX:-$windows/wineprefix}" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Started again when Wine fails to get it running (wine_run.sh).
wine_run() { bash "$here/wine_run.sh" wine "$@"; }
work="$(mktemp -d "${TMPDIR:-/tmp}/varnok_compare.XXXXXX")"
trap 'rm -rf "$work"' EXIT

"$linux/tools/demo/varnok_democlip" "$work/in.wav" >/dev/null

# The factory, classes and parameters as each host lists them: the same, so
# the moduleinfo.json the Linux module wrote describes the Windows one too.
"$lhost" list "$lbundle" >"$work/linux-list.txt"
wine_run "$whost" list "$wbundle" | tr -d '\r' >"$work/windows-list.txt"
if diff -q "$work/linux-list.txt" "$work/windows-list.txt" >/dev/null; then
  echo "factory, classes, parameters: listed the same by both builds"
else
  echo "the builds list differently:"; diff "$work/linux-list.txt" "$work/windows-list.txt"; failed=1
fi
# Processing in 64 bits shows the builds' own difference; in 32 bits the
# host's buffers are floats, and a sample the two builds compute 1e-16
# apart may round to neighbouring floats: at most one float step apart.
declare -A cases=(
  [demo]="--set Boost=4 --set Frequency=2 --set Output=-4"
  [defaults]=""
  [plugin-bypass-off-block-37]="--set Bypass=0 --block 37"
  [host-bypass]="--host-bypass"
  [output-automated]="--automate Output=0:0,1:-30 --block 256"
  [oversampled-16x]="--set Oversampling=1 --set Boost=12 --set Frequency=5 --set Output=-10"
  [all-automated-16x]="--set Oversampling=1 --automate Boost=0:-16,4:32 --automate Frequency=0:0,8:6 --automate Output=0:6,8:-12"
)
for name in $(printf '%s\n' "${!cases[@]}" | sort); do
  read -r -a args <<<"${cases[$name]}"
  for bits in 64 32; do
    out="$work/$name-$bits"
    "$lhost" render "$lbundle" "$work/in.wav" "$out-linux.wav" --encoding double --bits "$bits" --quiet "${args[@]}"
    wine_run "$whost" render "$wbundle" "$work/in.wav" "$out-windows.wav" --encoding double --bits "$bits" --quiet \
      "${args[@]}"
    bound="$limit"
    [ "$bits" = 32 ] && bound=float-step
    printf '%-34s ' "$name, $bits-bit"
    python3 "$here/../max_difference.py" "$out-linux.wav" "$out-windows.wav" "$bound" || failed=1
  done
done

# State: the same settings saved by each build, then each build renders the
# other's preset.
demo=(--set Boost=4 --set Frequency=2 --set Output=-4 --set Oversampling=1)
"$lhost" save-preset "$lbundle" "$work/linux.preset" "${demo[@]}" >/dev/null
wine_run "$whost" save-preset "$wbundle" "$work/windows.preset" "${demo[@]}" >/dev/null
if cmp -s "$work/linux.preset" "$work/windows.preset"; then
  echo "presets: the same $(stat -c %s "$work/linux.preset") bytes from both builds"
else
  echo "presets differ:"; cmp -l "$work/linux.preset" "$work/windows.preset" | head; failed=1
fi
"$lhost" render "$lbundle" "$work/in.wav" "$work/own-linux.wav" --encoding double --bits 64 --quiet \
  --preset "$work/linux.preset"
wine_run "$whost" render "$wbundle" "$work/in.wav" "$work/cross-windows.wav" --encoding double --bits 64 --quiet \
  --preset "$work/linux.preset"
"$lhost" render "$lbundle" "$work/in.wav" "$work/cross-linux.wav" --encoding double --bits 64 --quiet \
  --preset "$work/windows.preset"
printf '%-34s ' "linux preset in windows"
python3 "$here/../max_difference.py" "$work/own-linux.wav" "$work/cross-windows.wav" "$limit" || failed=1
printf '%-34s ' "windows preset in linux"
python3 "$here/../max_difference.py" "$work/own-linux.wav" "$work/cross-linux.wav" 0 || failed=1
exit "$failed"
