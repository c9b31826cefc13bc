#!/usr/bin/env bash
# The aarch64 modules as a Debian arm64 system loads them, read with the
# cross binutils: 64-bit ARM code, no run path, only libraries that Debian's
# arm64 packages put in the system's multiarch folders, the same libraries
# and the same exported entry points as the x86-64 build's module of the
# same name, and no C library or C++ library version newer than Debian 12's.
#   check_modules.sh <aarch64 build> <x86-64 build>
set -euo pipefail
arm="$(cd "$1" && pwd)"
x86="$(cd "$2" && pwd)"
failed=0
# Debian 12: glibc 2.36, GCC 12's libstdc++ (GLIBCXX_3.4.30).
max_glibc=2.36
max_glibcxx=3.4.30

newest() {  # newest() PREFIX: the highest version PREFIX_x.y.z the module asks for
  aarch64-linux-gnu-readelf -V "$module" | grep -o "Name: $1_[0-9.]*" | sed "s/Name: $1_//" | sort -V | tail -1
}

for pair in "VARNOK.vst3/Contents/aarch64-linux/VARNOK.so VARNOK.vst3/Contents/x86_64-linux/VARNOK.so" \
  "lv2/VARNOK.lv2/VARNOK.so lv2/VARNOK.lv2/VARNOK.so" \
  "lv2/VARNOK.lv2/VARNOK_ui.so lv2/VARNOK.lv2/VARNOK_ui.so" \
  "clap/VARNOK/VARNOK.clap clap/VARNOK/VARNOK.clap"; do
  read -r arm_path x86_path <<<"$pair"
  module="$arm/$arm_path"
  reference="$x86/$x86_path"
  for f in "$module" "$reference"; do [ -f "$f" ] || { echo "missing: $f" >&2; exit 1; }; done
  echo "$arm_path:"
  header="$(aarch64-linux-gnu-readelf -h "$module")"
  if ! grep -q "Machine:.*AArch64" <<<"$header" || ! grep -q "Class:.*ELF64" <<<"$header"; then
    echo "  not a 64-bit ARM module"; failed=1
  fi
  dynamic="$(aarch64-linux-gnu-readelf -d "$module")"
  if grep -qE "\((RPATH|RUNPATH)\)" <<<"$dynamic"; then
    echo "  has a run path: $(grep -E '\((RPATH|RUNPATH)\)' <<<"$dynamic")"; failed=1
  fi
  needed="$(sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' <<<"$dynamic" | sort | tr '\n' ' ')"
  reference_needed="$(readelf -d "$reference" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort | tr '\n' ' ')"
  echo "  needs: $needed"
  if [ "$needed" != "$reference_needed" ]; then
    echo "  the x86-64 module needs '$reference_needed' instead"; failed=1
  fi
  for lib in $needed; do
    path=""
    for dir in /lib/aarch64-linux-gnu /usr/lib/aarch64-linux-gnu; do
      [ -e "$dir/$lib" ] && { path="$dir/$lib"; break; }
    done
    if [ -z "$path" ] || ! owner="$(dpkg -S "$path" 2>/dev/null || dpkg -S "$(readlink -f "$path")" 2>/dev/null)"; then
      echo "  $lib: not a library of a Debian arm64 package"; failed=1
    elif [[ "${owner%%: *}" != *:arm64 ]]; then
      echo "  $lib: from ${owner%%: *}, not an arm64 package"; failed=1
    fi
  done
  exports="$(aarch64-linux-gnu-nm -D --defined-only "$module" | awk '{print $3}' | sort | tr '\n' ' ')"
  reference_exports="$(nm -D --defined-only "$reference" | awk '{print $3}' | sort | tr '\n' ' ')"
  echo "  exports: $exports"
  if [ "$exports" != "$reference_exports" ]; then
    echo "  the x86-64 module exports '$reference_exports' instead"; failed=1
  fi
  glibc="$(newest GLIBC)"
  glibcxx="$(newest GLIBCXX)"
  echo "  newest versions asked for: GLIBC_${glibc:-none} GLIBCXX_${glibcxx:-none}"
  if [ -n "$glibc" ] && [ "$(printf '%s\n' "$glibc" "$max_glibc" | sort -V | tail -1)" != "$max_glibc" ]; then
    echo "  asks for glibc $glibc, newer than Debian 12's $max_glibc"; failed=1
  fi
  if [ -n "$glibcxx" ] && [ "$(printf '%s\n' "$glibcxx" "$max_glibcxx" | sort -V | tail -1)" != "$max_glibcxx" ]; then
    echo "  asks for GLIBCXX $glibcxx, newer than Debian 12's $max_glibcxx"; failed=1
  fi
done
# What the build-time tools wrote under qemu (pictures, snapshots,
# moduleinfo.json, Turtle): the same bytes as the x86-64 build's.
for dir in VARNOK.vst3/Contents/Resources lv2/VARNOK.lv2/Contents/Resources clap/VARNOK/Contents/Resources; do
  diff -rq "$x86/$dir" "$arm/$dir" || { echo "$dir differs from the x86-64 build's"; failed=1; }
done
for file in manifest.ttl VARNOK.ttl presets.ttl; do
  cmp -s "$x86/lv2/VARNOK.lv2/$file" "$arm/lv2/VARNOK.lv2/$file" || { echo "$file differs from the x86-64 build's"; failed=1; }
done
[ "$failed" = 0 ] && echo "resources and Turtle files: the same bytes as the x86-64 build's"
exit "$failed"
