#!/usr/bin/env bash
# Builds the Debian package qel-belvoro_<version>_amd64.deb (Release) into build-package/
# (or $BUILD_DIR). Install it with: sudo apt install ./build-package/qel-belvoro_*_amd64.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
dir="${BUILD_DIR:-build-package}"
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZV_BUILD_TESTS=OFF >/dev/null
cmake --build "$dir" -j2 --target qel_zv
desktop-file-validate resources/linux/qel-belvoro.desktop
(cd "$dir" && cpack -G DEB >/dev/null)
ls "$dir"/qel-belvoro_*_amd64.deb
