#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and runs the backup reader's
# fuzzer for the given number of seconds (default 300), starting from the test fixtures.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
if ! command -v clang++ >/dev/null || ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get install -y -qq --no-install-recommends clang libclang-rt-14-dev
fi
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DZV_BUILD_TESTS=OFF -DZV_BUILD_FUZZ=ON -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined" >/dev/null
cmake --build build-fuzz -j2 --target fuzz_sicherung
mkdir -p build-fuzz/korpus
cp tests/fixtures/*.ZVS build-fuzz/korpus/ 2>/dev/null || true
exec build-fuzz/fuzz/fuzz_sicherung -max_total_time="${1:-300}" -max_len=65536 build-fuzz/korpus
