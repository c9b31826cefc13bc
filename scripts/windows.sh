#!/usr/bin/env bash
# Builds the 64-bit Windows VST 3 bundle and CLAP module from this Linux
# checkout with the MinGW-w64 cross compiler: build/windows/VARNOK.vst3 (the
# DLL in Contents/x86_64-win, the Resources a Linux build drew and wrote, in
# build/release) and build/windows/clap/VARNOK (VARNOK.clap and the same
# pictures in Contents/Resources). VARNOK_BUILD_ROOT names another folder for
# the two build trees. Set-up first, like the other scripts.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/setup.sh
jobs="${VARNOK_JOBS:-$(nproc)}"
build="${VARNOK_BUILD_ROOT:-$root/build}"

echo "== Linux build: the bundle's resources =="
cmake -S . -B "$build/release" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build/release" -j"$jobs" --target VARNOK_bundle VARNOK_clap

echo "== Windows cross build =="
cmake -S . -B "$build/windows" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVARNOK_BENCH=OFF "-DVARNOK_LINUX_BUILD=$build/release" >/dev/null
cmake --build "$build/windows" -j"$jobs" --target VARNOK_bundle VARNOK_clap_bundle
echo "Windows bundle: $build/windows/VARNOK.vst3"
echo "Windows CLAP:   $build/windows/clap/VARNOK/VARNOK.clap"
