#!/usr/bin/env bash
# Installs every Debian package the build, the program, the tests and the benchmarks need.
# The one place that knows this list. With --paket also the tools that build and check
# the Debian package (scripts/package.sh); builds and tests do not need them. With --bench
# also what the benchmarks compare against (`ledger`).
set -euo pipefail
pkgs=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libgl-dev
  libsqlite3-dev libsqlitecpp-dev
  libsodium-dev zlib1g-dev
  libbenchmark-dev
  libxlsxwriter-dev
  libqpdf-dev
  poppler-utils qpdf
  qt6-pdf-dev qt6-image-formats-plugins
  desktop-file-utils
  xvfb xauth xdotool imagemagick x11-utils
  fonts-dejavu-core
)
for a in "$@"; do
  case "$a" in
    --paket) pkgs+=(dpkg-dev lintian appstream man-db) ;;
    --bench) pkgs+=(ledger) ;;
  esac
done
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
