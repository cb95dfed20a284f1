#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and runs one of them:
#   scripts/fuzz.sh [target] [seconds]        (default: roh, 300 seconds)
# Targets (fuzz/fuzz_<name>.cpp; each checks more than "no crash", see its head comment):
#   roh       arbitrary bytes as a backup file (fuzz_sicherung); mostly reaches the unscrambling
#   text      a backup in plain text, scrambled before the reader sees it (fuzz_sicherung_text);
#             `build-fuzz/fuzz/sicherung_klartext verschluesseln` turns a finding into a real backup
#   camt      a CAMT.053 statement; also read inside a zip
#   camt_zip  a zip of CAMT.053 statements
#   mt940     an MT940 statement
#   csv       a CSV statement; its first 6 bytes choose the column layout
#   vorlage   a report template: load, save and load again
#   layout    a small fixed template (fuzz/layout.fr3) laid out over values made from the bytes
#   ausdruck  one template expression: parse and evaluate
#   beleg     a receipt file (PDF, JPEG, PNG, TIFF; the first byte picks the type) as the attach check sees it
#   belegpdf  a PDF as the receipt limits measure it (pages, page tree, nesting, sizes, inflated streams)
#   belegdatei  the receipts file beside a backup (".ZVB"): header, index, contents; restored and undone
#   zusatzdatei the companion beside a backup (".ZVZ"): checksum, lengths, every value by its column's rule
#   gruppenspeicher the grouped sums a balance list keeps in the database: counts against sizes, kinds
# Seeds: fuzz/korpus/<target>/, the test fixtures of the reader, the shipped templates and
# generated inputs with deep nesting and long chains (fuzz_erzeuger). An input that runs
# longer than the target's time limit (-timeout) counts as a finding like a crash; findings
# land in build-fuzz/funde-<target>/. The run is niced: the machine is shared. Inputs are kept
# short (-max_len) and ASan records no allocation stacks: most targets run 1,000 inputs a
# second or more on one core (fuzz/README.md, "Speed"). New corpus entries go back to
# fuzz/korpus/<target>/, minimised with -merge, small files only.
set -euo pipefail
cd "$(dirname "$0")/.."
ziel=roh
if [[ $# -gt 0 && ! "$1" =~ ^[0-9]+$ ]]; then
  ziel="$1"
  shift
fi
sekunden="${1:-300}"
zeitlimit=10
lecks=1
laenge=4096
case "$ziel" in
  roh) programm=fuzz_sicherung; woerter="" ;;
  text) programm=fuzz_sicherung_text; woerter=fuzz/sicherung_text.dict ;;
  camt) programm=fuzz_camt; woerter=fuzz/camt.dict ;;
  camt_zip) programm=fuzz_camt_zip; woerter=fuzz/camt.dict ;;
  # a statement of a few records shows every path; longer inputs only cost speed (4 KB: 580/s, 1 KB: 1,800/s)
  mt940) programm=fuzz_mt940; woerter=fuzz/mt940.dict; laenge=1024 ;;
  csv) programm=fuzz_csv; woerter=fuzz/csv.dict; laenge=1024 ;;
  # the system's font libraries keep their caches to the end, which the leak check would report
  vorlage) programm=fuzz_vorlage; woerter=fuzz/vorlage.dict; lecks=0; laenge=16384 ;;
  layout) programm=fuzz_layout; woerter=""; lecks=0; laenge=1024 ;;
  ausdruck) programm=fuzz_ausdruck; woerter=fuzz/ausdruck.dict; laenge=512 ;;
  beleg) programm=fuzz_beleg; woerter="" ;;
  belegpdf) programm=fuzz_belegpdf; woerter=fuzz/belegpdf.dict ;;
  belegdatei) programm=fuzz_belegdatei; woerter=fuzz/belegdatei.dict ;;
  zusatzdatei) programm=fuzz_zusatzdatei; woerter=fuzz/zusatzdatei.dict ;;
  gruppenspeicher) programm=fuzz_gruppenspeicher; woerter=""; laenge=2048 ;;
  *) echo "Aufruf: scripts/fuzz.sh [roh|text|camt|camt_zip|mt940|csv|vorlage|layout|ausdruck|beleg|belegpdf|belegdatei|zusatzdatei|gruppenspeicher] [Sekunden]" >&2; exit 2 ;;
esac
scripts/install-deps.sh
if ! command -v clang++ >/dev/null || ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get install -y -qq --no-install-recommends clang libclang-rt-14-dev
fi
# ccache shares the objects of every worktree's fuzz build; the list of functions without
# coverage is an input of every object, which ccache does not see on the command line.
starter=(); command -v ccache >/dev/null && starter=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
export CCACHE_EXTRAFILES="$PWD/fuzz/ohne_abdeckung.txt"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ "${starter[@]}" \
  -DZV_BUILD_TESTS=OFF -DZV_BUILD_FUZZ=ON \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fsanitize-coverage-ignorelist=$PWD/fuzz/ohne_abdeckung.txt" >/dev/null
nice cmake --build build-fuzz -j2 --target "$programm" sicherung_klartext fuzz_erzeuger
korpus="build-fuzz/korpus-$ziel"
funde="build-fuzz/funde-$ziel"
mkdir -p "$korpus" "$funde"
cp fuzz/korpus/"$ziel"/* "$korpus"/ 2>/dev/null || true
fixturen=tests/fixtures/import
case "$ziel" in
  roh) cp tests/fixtures/*.ZVS "$korpus"/ 2>/dev/null || true ;;
  camt) cp "$fixturen"/*.xml "$korpus"/ ;;
  camt_zip) cp "$fixturen"/*.zip "$korpus"/ ;;
  mt940) cp "$fixturen"/*.sta "$korpus"/ ;;
  # the bank preset that fits the file
  csv) for f in "$fixturen"/*.csv; do { printf '\x80\0\0\0\0\0'; cat "$f"; } > "$korpus/fixtur_$(basename "$f")"; done ;;
  vorlage) cp resources/Berichte/*.fr3 "$korpus"/ ;;
esac
# a finding stays reproducible from its file in the corpus, which is kept small
find "$korpus" -type f -size +"$laenge"c -delete
build-fuzz/fuzz/fuzz_erzeuger "$ziel" "$korpus"
optionen=(-max_total_time="$sekunden" -max_len="$laenge" -timeout="$zeitlimit" -rss_limit_mb=2048 -detect_leaks="$lecks" -print_final_stats=1
  -artifact_prefix="$funde/")
[ -n "$woerter" ] && optionen+=(-dict="$woerter")
# The restore commits to a database in the temporary folder; in memory that costs no disk syncs.
[ -d /dev/shm ] && export TMPDIR=/dev/shm
# UBSan findings stop the run like crashes.
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=$lecks:malloc_context_size=0}"
nice -n 10 "build-fuzz/fuzz/$programm" "${optionen[@]}" "$korpus"
# what the run found new, minimised into the kept corpus
mkdir -p fuzz/korpus/"$ziel"
nice -n 10 "build-fuzz/fuzz/$programm" -merge=1 -max_len="$laenge" -timeout="$zeitlimit" fuzz/korpus/"$ziel" "$korpus" >/dev/null 2>&1 || true
