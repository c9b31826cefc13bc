#!/usr/bin/env bash
# Installs every Debian package listed in scripts/packages.txt that is not
# installed yet. A name with an architecture (libpng-dev:arm64) first adds
# that architecture to dpkg when it is missing. Safe to run again; uses sudo
# only when not root.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

mapfile -t wanted < <(sed -e 's/#.*//' -e 's/[[:space:]]//g' "$here/packages.txt" | grep -v '^$')
native="$(dpkg --print-architecture)"
# A bare name means this machine's own architecture (or an
# architecture-independent package): with multiarch, dpkg-query lists every
# architecture's instance of it, and another architecture's copy of a
# library must not count. A name given as NAME:ARCH is checked as it is.
installed() {
  local name="${1%%:*}" arch="${1#*:}" instances
  if [ "$arch" = "$1" ]; then arch="$native|all"; fi
  # Read whole before matching: grep -q ending the pipe early would be a
  # failure under pipefail.
  instances="$(dpkg-query -W -f='${Architecture} ${Status}\n' "$name" 2>/dev/null)" || return 1
  grep -qE "^($arch) install ok installed$" <<<"$instances"
}
missing=()
for pkg in "${wanted[@]}"; do
  if ! installed "$pkg"; then
    missing+=("$pkg")
  fi
done

if [ "${#missing[@]}" -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
mapfile -t foreign < <(dpkg --print-foreign-architectures)
for pkg in "${missing[@]}"; do
  arch="${pkg##*:}"
  [ "$arch" != "$pkg" ] && [ "$arch" != "$native" ] && [ "$arch" != "all" ] || continue
  if ! printf '%s\n' "${foreign[@]}" | grep -qx "$arch"; then
    echo "setup: adding architecture $arch"
    $SUDO dpkg --add-architecture "$arch"
    foreign+=("$arch")
  fi
done
echo "setup: installing ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
