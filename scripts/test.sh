#!/usr/bin/env bash
# Set-up plus every test: the optimised build, the chain's comparisons without
# SIMD lanes, the clang build, the sanitizer builds, the aarch64 cross build
# under qemu-user, the Windows cross build under Wine, the release files
# (installed, loaded, built twice), then the code style check.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/setup.sh

jobs="$(nproc)"

echo "== release build and tests =="
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j"$jobs"
ctest --test-dir build/release --output-on-failure -j"$jobs"

echo "== channel chain on plain doubles (VARNOK_SIMD off): the tests labelled no-simd =="
cmake -S . -B build/scalar -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNOK_SIMD=OFF -DVARNOK_BENCH=OFF >/dev/null
cmake --build build/scalar -j"$jobs" --target tests_no_simd
ctest --test-dir build/scalar --output-on-failure -j"$jobs" -L "no-simd"

echo "== clang: optimised build (warnings as errors), its tests, its renders against GCC's =="
cmake -S . -B build/clang -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS=-Werror -DCMAKE_CXX_FLAGS=-Werror "-DVARNOK_COMPARE_BUILD=$root/build/release" >/dev/null
cmake --build build/clang -j"$jobs"
ctest --test-dir build/clang --output-on-failure -j"$jobs"

# The sanitizer builds at -O1, with debug information and assertions: quicker
# than -O0, and the optimiser's view of the wide forms is built there too.
sanitized=(-DCMAKE_BUILD_TYPE=Debug "-DCMAKE_C_FLAGS_DEBUG=-O1 -g" "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g" -DVARNOK_BENCH=OFF)

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build and tests =="
cmake -S . -B build/asan "${sanitized[@]}" "-DVARNOK_SANITIZE=address;undefined" >/dev/null
cmake --build build/asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/asan --output-on-failure -j"$jobs" -LE "no-sanitizer"

echo "== ThreadSanitizer build and the thread-safety tests =="
cmake -S . -B build/tsan "${sanitized[@]}" -DVARNOK_SANITIZE=thread >/dev/null
cmake --build build/tsan -j"$jobs" --target tests_thread_safety
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build/tsan --output-on-failure -j"$jobs" -L "thread-safety"

echo "== aarch64 (64-bit ARM Linux) cross build, its tests under qemu-user =="
# Every test of the aarch64 build, its programs run by the emulator; the
# x86-64 build above is what its modules' libraries, entry points and
# renders are compared with.
VARNOK_JOBS="$jobs" bash scripts/aarch64.sh
cmake --build build/aarch64 -j"$jobs"
ctest --test-dir build/aarch64 --output-on-failure -j"$jobs"

echo "== Windows cross build, its tests under Wine =="
# The Linux build above supplies the bundle's resources and the renders the
# Windows module is compared with. Wine's prefix lives in the build tree.
VARNOK_JOBS="$jobs" bash scripts/windows.sh
cmake --build build/windows -j"$jobs"
# One Wine server for all of these tests (scripts/wine_server.sh).
source scripts/wine_server.sh
wine_server_up "$root/build/windows/wineprefix"
ctest --test-dir build/windows --output-on-failure -j"$jobs" -LE "wine-gui"
# The windowed tests below start their own server on the virtual display.
wine_server_down
# Tests that open windows (label wine-gui) share one virtual X server.
bash tests/with_xvfb.sh "-screen 0 2560x1600x24 -nolisten tcp" \
  sh -c 'ctest --test-dir build/windows --output-on-failure -L wine-gui; status=$?; wineserver -w; exit $status'
# The release files, each unpacked or installed and its bundles loaded again;
# then built once more in build trees at another path, the same bytes.
VARNOK_JOBS="$jobs" bash scripts/package.sh
VARNOK_JOBS="$jobs" bash tests/package/check_reproducible.sh build/package build build/reproduce
unset WINEPREFIX WINEDEBUG WINEDLLOVERRIDES

echo "== code style =="
bash scripts/check_style.sh
