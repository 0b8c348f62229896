#!/usr/bin/env bash
# Builds the workbook-loader fuzzer with clang (libFuzzer, AddressSanitizer, UndefinedBehavior-
# Sanitizer) into build-fuzz/ (or $FUZZ_BUILD_DIR) and runs it for a bounded time on a seed corpus
# of small workbooks. Usage: scripts/fuzz-xlsx.sh [seconds] (default 60). Exits non-zero on a crash;
# the crashing input is left in the build folder.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD_DIR:-$here/build-fuzz}
seconds=${1:-60}
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S "$here" -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNHOLT_FUZZ=ON -DVARNHOLT_BUILD_TESTS=OFF \
  -DVARNHOLT_BUILD_BENCH=OFF -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$build" -j "${JOBS:-3}" --target xlsx_load_fuzzer
corpus=$build/xlsx-corpus
mkdir -p "$corpus/work"
/usr/bin/python3 "$here/scripts/fuzz-xlsx-seeds.py" "$corpus/seeds"
cd "$build"
"$build/fuzz/xlsx_load_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len=262144 -print_final_stats=1 "$corpus/work" "$corpus/seeds"
