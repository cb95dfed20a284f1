#!/usr/bin/env bash
# Builds the Debian package qel-belvoro_<version>_amd64.deb (Release) into build-package/
# (or $BUILD_DIR) and checks it with lintian and appstreamcli; any finding fails the build.
# Install it with: sudo apt install ./build-package/qel-belvoro_*_amd64.deb
# The maintainer field comes from the cache variable ZV_PAKET_BETREUER
# (BETREUER="Name <adresse>" scripts/package.sh sets it).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --paket
dir="${BUILD_DIR:-build-package}"
extra=()
[ -n "${BETREUER:-}" ] && extra+=(-DZV_PAKET_BETREUER="$BETREUER")
command -v ccache >/dev/null && extra+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# The distribution's hardening (stack protector, fortified functions, full RELRO with
# immediate binding): the program reads files from outside. No debug symbols are kept.
flags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1" | sed -e 's/\(^\| \)-g\( \|$\)/ /'; }
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZV_BUILD_TESTS=OFF "${extra[@]}" \
  -DCMAKE_CXX_FLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" >/dev/null
cmake --build "$dir" -j2 --target qel_zv
desktop-file-validate resources/linux/qel-belvoro.desktop
rm -f "$dir"/qel-belvoro_*_amd64.deb
(cd "$dir" && cpack -G DEB >/dev/null)
deb=$(ls "$dir"/qel-belvoro_*_amd64.deb)

# The software-centre entry as packaged; links are not fetched (the build has no network).
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
dpkg-deb -x "$deb" "$tmp"
appstreamcli validate --pedantic --no-net "$tmp"/usr/share/metainfo/*.metainfo.xml
# lintian warns when run as root; that is no finding about the package.
lintian --fail-on error,warning --display-info --tag-display-limit 0 "$deb" 2> >(grep -v 'running with root privileges' >&2)
echo "$deb"
