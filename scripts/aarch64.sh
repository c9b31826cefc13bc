#!/usr/bin/env bash
# Builds the 64-bit ARM Linux bundles from this x86-64 checkout with
# Debian's aarch64-linux-gnu cross compiler (cmake/aarch64-linux-gnu.cmake):
# build/aarch64/VARNOK.vst3 (the module in Contents/aarch64-linux),
# build/aarch64/lv2/VARNOK.lv2 and build/aarch64/clap/VARNOK. The build-time tools (pictures, snapshots,
# moduleinfo.json, Turtle) run under qemu-user. The x86-64 build in
# build/release is the one the aarch64 tests compare with. Set-up first,
# like the other scripts.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/setup.sh
jobs="${VARNOK_JOBS:-$(nproc)}"
# Another folder for both build trees (this and the x86-64 one) if given.
build="${VARNOK_BUILD_ROOT:-$root/build}"

echo "== aarch64 cross build =="
cmake -S . -B "$build/aarch64" -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DVARNOK_X86_64_BUILD=$build/release" >/dev/null
cmake --build "$build/aarch64" -j"$jobs" --target VARNOK_bundle VARNOK_lv2 VARNOK_clap
echo "aarch64 bundles: $build/aarch64/VARNOK.vst3 $build/aarch64/lv2/VARNOK.lv2 $build/aarch64/clap/VARNOK"
