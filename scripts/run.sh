#!/usr/bin/env bash
# Installs the packages, builds the program (Release) into build/ and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DZV_BUILD_TESTS=ON >/dev/null
cmake --build build -j2 --target qel_zv
exec build/qel_zv "$@"
