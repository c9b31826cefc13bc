#!/usr/bin/env bash
# Builds the Windows VST 3 bundle from this Linux checkout with the MinGW-w64
# cross compiler: build/windows/VARNOK.vst3.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
jobs="${VARNOK_JOBS:-$(nproc)}"
cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DVARNOK_BENCH=OFF >/dev/null
cmake --build build/windows -j"$jobs" --target VARNOK
echo "Windows bundle: $root/build/windows/VARNOK.vst3"
