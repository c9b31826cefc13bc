#!/usr/bin/env bash
# Release archives in build/package:
#   VARNOK-<version>-linux-x86_64.tar.gz   VARNOK.vst3, VARNOK.lv2, clap/VARNOK, README.md, LICENSE
#   VARNOK-<version>-linux-aarch64.tar.gz  the same for 64-bit ARM Linux
#   VARNOK-<version>-windows-x86_64.zip    VARNOK.vst3, clap/VARNOK (Windows), README.md, LICENSE
# built by the Linux build (build/release), the aarch64 cross build
# (scripts/aarch64.sh) and the Windows cross build (scripts/windows.sh),
# debug information stripped; then each archive is unpacked and its bundles
# loaded from the unpacked copy.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
jobs="${VARNOK_JOBS:-$(nproc)}"
version="$(sed -n 's/^project(VARNOK VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
[ -n "$version" ] || { echo "package: no version in CMakeLists.txt" >&2; exit 1; }

VARNOK_JOBS="$jobs" bash scripts/windows.sh >/dev/null
cmake --build build/release -j"$jobs" --target VARNOK_bundle VARNOK_lv2 VARNOK_clap vst3host >/dev/null

out="$root/build/package"
rm -rf "$out"
mkdir -p "$out"
linux="VARNOK-$version-linux-x86_64"
windows="VARNOK-$version-windows-x86_64"

mkdir -p "$out/$linux/clap" "$out/$windows/clap"
cp -r build/release/VARNOK.vst3 build/release/lv2/VARNOK.lv2 "$out/$linux/"
cp -r build/release/clap/VARNOK "$out/$linux/clap/"
find "$out/$linux" \( -name '*.so' -o -name '*.clap' \) -exec strip --strip-debug {} +
cp -r build/windows/VARNOK.vst3 "$out/$windows/"
cp -r build/windows/clap/VARNOK "$out/$windows/clap/"
for dir in "$out/$linux" "$out/$windows"; do cp README.md LICENSE "$dir/"; done

# Same bytes for the same input: sorted names, fixed owner and time.
stamp="@$(git log -1 --format=%ct 2>/dev/null || echo 0)"
tarball() {  # tarball NAME: build/package/NAME.tar.gz from the folder NAME
  tar -C "$out" --sort=name --owner=0 --group=0 --numeric-owner --mtime="$stamp" -czf "$out/$1.tar.gz" "$1"
}
tarball "$linux"
(cd "$out" && find "$windows" -exec touch -d "$stamp" {} + && find "$windows" | sort | zip -q -X -@ "$windows.zip")
rm -rf "${out:?}/$linux" "${out:?}/$windows"

bash tests/package/check_archives.sh "$out/$linux.tar.gz" "$out/$windows.zip" build/release build/windows
echo "archives: $out/$linux.tar.gz $out/$windows.zip"

# The 64-bit ARM Linux archive from the cross build (its hosts for the
# check run under qemu-user).
aarch64_archive() {
  VARNOK_JOBS="$jobs" bash scripts/aarch64.sh >/dev/null
  cmake --build build/aarch64 -j"$jobs" --target vst3host lv2render >/dev/null
  local name="VARNOK-$version-linux-aarch64"
  mkdir -p "$out/$name/clap"
  cp -r build/aarch64/VARNOK.vst3 build/aarch64/lv2/VARNOK.lv2 README.md LICENSE "$out/$name/"
  cp -r build/aarch64/clap/VARNOK "$out/$name/clap/"
  find "$out/$name" \( -name '*.so' -o -name '*.clap' \) -exec aarch64-linux-gnu-strip --strip-debug {} +
  tarball "$name"
  rm -rf "${out:?}/$name"
  bash tests/package/check_aarch64_archive.sh "$out/$name.tar.gz" build/aarch64 build/release
  echo "archive: $out/$name.tar.gz"
}
aarch64_archive
