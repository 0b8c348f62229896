#!/usr/bin/env bash
# Builds the project and runs every benchmark (build/bench/bench_*); each prints its own figures
# and ratios against a reference measured in the same run. Arguments go to every benchmark.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
bash "$here/scripts/build.sh" >/dev/null
# The list benchmark opens windows: without a display every benchmark runs on a virtual one.
runner=()
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  runner=(xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96")
fi
for bench in "$build"/bench/bench_*; do
  [ -f "$bench" ] && [ -x "$bench" ] || continue
  echo "== $(basename "$bench")"
  "${runner[@]}" "$bench" "$@"
done
