#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and runs one of them:
#   scripts/fuzz.sh [roh|text] [seconds]     (default: roh, 300 seconds)
# roh:  arbitrary bytes as the backup file (fuzz_sicherung); mostly reaches the unscrambling.
# text: a backup in plain text, scrambled before the reader sees it (fuzz_sicherung_text);
#       reaches the restore. Seeds come from fuzz/korpus/<mode>; findings land in
#       build-fuzz/funde-<mode>/ (for text: `build-fuzz/fuzz/sicherung_klartext verschluesseln`
#       turns one into a real backup).
set -euo pipefail
cd "$(dirname "$0")/.."
modus=roh
if [[ $# -gt 0 && ! "$1" =~ ^[0-9]+$ ]]; then
  modus="$1"
  shift
fi
sekunden="${1:-300}"
case "$modus" in
  roh) ziel=fuzz_sicherung ;;
  text) ziel=fuzz_sicherung_text ;;
  *) echo "Aufruf: scripts/fuzz.sh [roh|text] [Sekunden]" >&2; exit 2 ;;
esac
scripts/install-deps.sh
if ! command -v clang++ >/dev/null || ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get install -y -qq --no-install-recommends clang libclang-rt-14-dev
fi
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DZV_BUILD_TESTS=OFF -DZV_BUILD_FUZZ=ON -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined" >/dev/null
cmake --build build-fuzz -j2 --target "$ziel" sicherung_klartext
korpus="build-fuzz/korpus-$modus"
funde="build-fuzz/funde-$modus"
mkdir -p "$korpus" "$funde"
cp fuzz/korpus/"$modus"/* "$korpus"/ 2>/dev/null || true
[ "$modus" = roh ] && cp tests/fixtures/*.ZVS "$korpus"/ 2>/dev/null || true
optionen=(-max_total_time="$sekunden" -max_len=65536 -timeout=30 -print_final_stats=1 -artifact_prefix="$funde/")
[ "$modus" = text ] && optionen+=(-dict=fuzz/sicherung_text.dict)
# The restore commits to a database in the temporary folder; in memory that costs no disk syncs.
[ -d /dev/shm ] && export TMPDIR=/dev/shm
# UBSan findings stop the run like crashes.
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
exec "build-fuzz/fuzz/$ziel" "${optionen[@]}" "$korpus"
