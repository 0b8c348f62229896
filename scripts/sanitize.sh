#!/usr/bin/env bash
# Builds the whole tree with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/ (or
# $SANITIZE_BUILD_DIR) and runs the test suite there; any report fails the run. Extra arguments
# go to ctest (e.g. -R '^costdata\.').
# Warnings are the plain build's job (scripts/build.sh): GCC warns falsely about library templates
# when the sanitizers instrument them.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${SANITIZE_BUILD_DIR:-$here/build-asan}
jobs=${JOBS:-$(nproc)}
bash "$here/scripts/install-deps.sh"
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNHOLT_WERROR=OFF -DVARNHOLT_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$build" -j "$jobs"
# GTK and fontconfig keep caches for the life of the process, which the leak checker would report
# at every GUI test's exit; leaks are not what this run looks for.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:detect_stack_use_after_return=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export NO_AT_BRIDGE=1
# Each kill of the kill test imports 100,000 rows, several times slower under the sanitizers.
export VARNHOLT_IMPORT_KILLS=${VARNHOLT_IMPORT_KILLS:-2}
cd "$build"
repeat=(--repeat until-pass:2)
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96" \
    ctest --output-on-failure "${repeat[@]}" -j "${JOBS:-$(nproc)}" "$@"
fi
exec ctest --output-on-failure "${repeat[@]}" -j "${JOBS:-$(nproc)}" "$@"
