#!/usr/bin/env bash
# Saves a picture of the main dialog as it opens, drawn under Xvfb: docs/main-dialog.png (or $1).
# Builds the picture tool first; needs xvfb-run (scripts/install-deps.sh installs it).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
out=${1:-$here/docs/main-dialog.png}
mkdir -p "$(dirname "$out")"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "${JOBS:-4}" --target vh_screenshot
# A fixed screen and the GTK theme's defaults, so that reruns give the same picture.
xvfb-run -a -s "-screen 0 1400x900x24 -dpi 96" "$build/app/vh_screenshot" "$out"
echo "saved $out"
