#!/usr/bin/env bash
# Configures the tree in build/ (or $BUILD_DIR) and builds it: every target, or only the targets
# named on the command line (scripts/run.sh builds just the program and the workstation tools).
# The project's own code is built with warnings as errors.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
jobs=${JOBS:-$(nproc)}
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNHOLT_WERROR=ON >/dev/null
if [ $# -gt 0 ]; then
  targets=()
  for target in "$@"; do targets+=(--target "$target"); done
  cmake --build "$build" -j "$jobs" "${targets[@]}"
else
  cmake --build "$build" -j "$jobs"
fi
