#!/usr/bin/env bash
# Set-up plus every benchmark: an optimised build in build/bench, then each
# bench_* program found under build/bench/bench/ (every lane's), in name order,
# the built modules and Calf Bass Enhancer as hosts run them, and a summary
# table: VARNOK's real-time factors, the per-sample reference loop's in the
# same run, the speed-up, and VARNOK's cost relative to Calf; then the cost
# table, and its cases through the Linux module beside the Windows module
# (cross-built the same way, in build/bench-windows, run under Wine).
# Extra arguments go to every program, e.g. --benchmark_min_time=1.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/setup.sh

cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DVARNOK_TESTS=OFF -DVARNOK_BENCH=ON >/dev/null
cmake --build build/bench -j"$(nproc)"

mapfile -t programs < <(find build/bench/bench -type f -name 'bench_*' -perm -u+x | sort)
if [ "${#programs[@]}" -eq 0 ]; then
  echo "bench: no benchmark programs found under build/bench/bench" >&2
  exit 1
fi
results=build/bench/results
mkdir -p "$results"
for program in "${programs[@]}"; do
  echo "== ${program#build/bench/} =="
  "$program" --benchmark_out="$results/$(basename "$program").json" --benchmark_out_format=json "$@"
done

# The built modules as hosts run them, beside Calf Bass Enhancer (LV2): the
# same 60 s of stereo silence at 48 kHz in 512-frame blocks through lv2bench
# and through vst3host's bench command (VST 3 and CLAP); rounds interleaved,
# best of five.
echo "== plug-in formats: 2880000 frames (60 s at 48 kHz) in 512-frame blocks, seconds (best of 5) =="
frames=2880000
lv2uri="https://www.quillmarsh.com/plugins/VARNOK"
calf="http://calf.sourceforge.net/plugins/BassEnhancer"
lv2path="$root/build/bench/lv2:/usr/lib/lv2"
have_calf=0
if LV2_PATH="$lv2path" lv2info "$calf" >/dev/null 2>&1; then have_calf=1; fi
vst3_runs=() clap_runs=() lv2_runs=() calf_runs=()
for _ in 1 2 3 4 5; do
  vst3_runs+=("$(build/bench/tools/host/vst3host bench build/bench/VARNOK.vst3 --frames $frames --block 512 | cut -d' ' -f1)")
  clap_runs+=("$(build/bench/tools/host/vst3host bench build/bench/clap/VARNOK/VARNOK.clap --frames $frames --block 512 |
    cut -d' ' -f1)")
  lv2_runs+=("$(LV2_PATH="$lv2path" lv2bench -n $frames -b 512 "$lv2uri" | cut -d' ' -f1)")
  if [ "$have_calf" = 1 ]; then
    calf_runs+=("$(LV2_PATH="$lv2path" lv2bench -n $frames -b 512 "$calf" | cut -d' ' -f1)")
  fi
done
best() { printf '%s\n' "$@" | sort -g | head -1; }
vst3="$(best "${vst3_runs[@]}")"
clap="$(best "${clap_runs[@]}")"
lv2="$(best "${lv2_runs[@]}")"
show() { awk -v s="$2" -v n="$1" 'BEGIN { printf "%-30s %8.4f s  %6.3f %% of a core\n", n, s, 100 * s / 60 }'; }
show "VARNOK, VST 3 (vst3host)" "$vst3"
show "VARNOK, CLAP (vst3host)" "$clap"
show "VARNOK, LV2 (lv2bench)" "$lv2"
# Peers of the summary table, "label|seconds|audio seconds" per line.
: > "$results/peers.txt"
if [ "$have_calf" = 1 ]; then
  show "Calf Bass Enhancer (lv2bench)" "$(best "${calf_runs[@]}")"
  echo "Calf Bass Enhancer|$(best "${calf_runs[@]}")|60" >> "$results/peers.txt"
else
  echo "Calf Bass Enhancer: not installed (calf-plugins)"
fi
awk -v a="$lv2" -v b="$vst3" 'BEGIN { printf "LV2 / VST 3: %.3f\n", a / b }'
awk -v a="$clap" -v b="$vst3" 'BEGIN { printf "CLAP / VST 3: %.3f\n", a / b }'

echo "== summary: process at 48 kHz, stereo, 512-frame blocks, one core ($(lscpu | sed -n 's/^Model name:[[:space:]]*//p' | head -n 1)) =="
python3 scripts/bench_summary.py "$results/bench_plugin.json" "$results/peers.txt"

# The cost table: each case 60 s of audio, thread CPU inside process, best
# of five rounds that interleave the cases (module chain and reference loop),
# VARNOK's cost over the peers timed above.
echo "== cost table: 48 kHz stereo, 512-frame blocks, 60 s per case, best of 5 interleaved rounds ($(lscpu | sed -n 's/^Model name:[[:space:]]*//p' | head -n 1)) =="
build/bench/bench/plugin/varnok_cost_table "$results/cost_table.txt"
python3 scripts/cost_table.py "$results/cost_table.txt" "$results/peers.txt"

# The cost table's cases through the built modules as a host runs them
# (vst3host cost: thread CPU inside process): the Linux module in the
# command-line host, the Windows module, cross-built at the same build type,
# in the cross-built host under Wine; five rounds alternating between the
# two, the best of each.
echo "== the Linux and the Windows module: the cost table's cases, best of 5 alternating rounds =="
if command -v wine >/dev/null && command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
  cmake -S . -B build/bench-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
    -DVARNOK_TESTS=OFF -DVARNOK_BENCH=OFF "-DVARNOK_LINUX_BUILD=$root/build/bench" >/dev/null
  cmake --build build/bench-windows -j"$(nproc)" --target VARNOK_bundle vst3host >/dev/null
  source scripts/wine_server.sh
  wine_server_up "$root/build/bench-windows/wineprefix"
  : > "$results/cost_linux.txt"
  : > "$results/cost_windows.txt"
  for _ in 1 2 3 4 5; do
    build/bench/tools/host/vst3host cost build/bench/VARNOK.vst3 --rounds 1 >> "$results/cost_linux.txt"
    wine build/bench-windows/tools/host/vst3host.exe cost "Z:$root/build/bench-windows/VARNOK.vst3" --rounds 1 \
      </dev/null >> "$results/cost_windows.txt"
  done
  wine_server_down
  python3 scripts/windows_cost.py "$results/cost_linux.txt" "$results/cost_windows.txt"
else
  echo "no Windows cross toolchain or Wine (scripts/packages.txt lists them)"
fi
