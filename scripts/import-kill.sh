#!/usr/bin/env bash
# Kills the workbook import of a 100,000-row price table at 20 random moments (CTest runs fewer)
# and checks what each kill left. Usage: scripts/import-kill.sh [kills] [seed]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
export VARNHOLT_IMPORT_KILLS=${1:-20}
[ -n "${2:-}" ] && export VARNHOLT_IMPORT_KILL_SEED=$2
run=("$build/tests/faults/faults_tests" --gtest_filter='ImportKilled.*')
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96" "${run[@]}"
fi
exec "${run[@]}"
