#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
bash "$here/scripts/install-deps.sh"
bash "$here/scripts/build.sh"
cd "$build"
# A test that fails is run once more before it counts as failed: the GUI tests share one X server
# with everything else on a loaded machine and have been seen to lose a pointer move there.
repeat=(--repeat until-pass:2)
# The GUI tests need a display: without one, they get a virtual X server of 24-bit colour at 96 dpi.
export NO_AT_BRIDGE=1
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96" \
    ctest --output-on-failure "${repeat[@]}" -j "${JOBS:-$(nproc)}" "$@"
fi
exec ctest --output-on-failure "${repeat[@]}" -j "${JOBS:-$(nproc)}" "$@"
