#!/usr/bin/env bash
# Installs the packages, builds the benchmarks into build-bench/ and runs them.
# Arguments are passed to every benchmark (e.g. --benchmark_filter=Umbuchung).
set -euo pipefail
cd "$(dirname "$0")/.."
# ledger is only a yardstick for the report benchmarks, never needed by the program.
scripts/install-deps.sh --bench || echo "ledger not installed: its comparison is skipped"
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DZV_BUILD_TESTS=OFF -DZV_BUILD_BENCH=ON >/dev/null
cmake --build build-bench -j2 --target bench/all qel_zv  # the report benchmark also times the command line
for b in build-bench/bench/bench_*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" "$@"
done
