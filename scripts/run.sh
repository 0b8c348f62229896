#!/usr/bin/env bash
# Installs what is missing, builds the tool and starts it on a demo workstation:
#   bash scripts/run.sh [--maker] [--folder DIR] [--no-build] [--close-after SECONDS]
# --maker        the maker's workstation (administration mode) instead of the company's (user mode)
# --folder DIR   the workstations' folder (default: workstation/ in the checkout, git-ignored); made
#                by scripts/make-workstation.sh on the first run and kept afterwards
# --no-build     skip installing and building (the tree in $BUILD_DIR, default build/, is used)
# --close-after  end the tool after that many seconds (for scripted runs)
# The local servers (storage emulator, FTP, mail sink; scripts/workstation-servers.py) are shared
# by the workstations that run at the same time and stop when the last of them ends.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
folder=$here/workstation
mode=company
do_build=1
close_after=0
while [ $# -gt 0 ]; do
  case $1 in
    --maker) mode=maker ;;
    --folder) folder=$2; shift ;;
    --no-build) do_build=0 ;;
    --close-after) close_after=$2; shift ;;
    *) sed -n '2,11p' "$0" >&2; exit 2 ;;
  esac
  shift
done

if [ "$do_build" = 1 ]; then
  bash "$here/scripts/install-deps.sh"
  # Only what this command runs: the program and the tool that makes and serves the workstations.
  bash "$here/scripts/build.sh" varnholt vh_make_workstation
fi
if [ ! -d "$folder/company" ] || [ ! -d "$folder/maker" ]; then
  bash "$here/scripts/make-workstation.sh" "$folder"
fi
folder=$(cd "$folder" && pwd)

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: the tool is a desktop program and needs a graphical session (DISPLAY or WAYLAND_DISPLAY" >&2
  echo "is not set). The program is built and the workstation is ready in $folder; run this command" >&2
  echo "again from a desktop session, or under a virtual display: xvfb-run -a bash scripts/run.sh --no-build" >&2
  exit 3
fi

azurite=$here/tools/node/node_modules/.bin/azurite
[ -x "$azurite" ] || azurite=$build/tools/node/node_modules/.bin/azurite
[ -x "$azurite" ] || { echo "Azurite is missing: run scripts/install-deps.sh" >&2; exit 1; }

run=$folder/run
mkdir -p -m 700 "$run/clients"
tool_pid=""
supervisor_pid=""
finish() {
  trap - EXIT INT TERM HUP
  if [ -n "$tool_pid" ] && kill -0 "$tool_pid" 2>/dev/null; then
    kill -TERM "$tool_pid" 2>/dev/null || true
    wait "$tool_pid" 2>/dev/null || true
  fi
  rm -f "$run/clients/$$"
  # The last workstation to end stops the servers and waits for them.
  local pid
  pid=$(sed -n 's/^PID=//p' "$run/servers" 2>/dev/null || true)
  pid=${pid:-$supervisor_pid}
  if [ -n "$pid" ] && [ -z "$(ls "$run/clients")" ]; then
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 1 150); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  fi
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# One set of servers for the folder: the first workstation starts it, the others join it.
exec 9>"$run/lock"
flock 9
touch "$run/clients/$$"
servers_pid=$(sed -n 's/^PID=//p' "$run/servers" 2>/dev/null || true)
if [ -z "$servers_pid" ] || ! kill -0 "$servers_pid" 2>/dev/null; then
  echo "Starting the local servers (storage emulator, FTP, mail sink) for $folder"
  setsid /usr/bin/python3 "$here/scripts/workstation-servers.py" "$folder" \
    "$build/tests/support/vh_make_workstation" "$azurite" </dev/null >"$run/servers.log" 2>&1 &
  supervisor_pid=$!
  for _ in $(seq 1 1200); do
    [ -s "$run/servers" ] && break
    kill -0 "$supervisor_pid" 2>/dev/null || { cat "$run/servers.log" >&2; exit 1; }
    sleep 0.1
  done
  [ -s "$run/servers" ] || { echo "the local servers did not start" >&2; exit 1; }
fi
flock -u 9
exec 9>&-

value() { sed -n "s/^$1=//p" "$run/servers"; }
echo "Storage: https://$(value TABLE) (tables), https://$(value BLOB) (blobs); FTP: $(value FTP); mail sink: $(value SMTP), mails in $folder/mail"
echo "Starting the tool on the $mode's workstation: $folder/$mode"
cd "$folder/$mode"
VARNHOLT_STORAGE_TABLE_ENDPOINT=$(value TABLE) VARNHOLT_STORAGE_BLOB_ENDPOINT=$(value BLOB) \
  VARNHOLT_STORAGE_CA_FILE=$(value CA) "$build/app/varnholt" &
tool_pid=$!
if [ "$close_after" != 0 ]; then
  end=$((SECONDS + close_after))
  while [ "$SECONDS" -lt "$end" ] && kill -0 "$tool_pid" 2>/dev/null; do sleep 0.2; done
  if kill -0 "$tool_pid" 2>/dev/null; then
    kill -TERM "$tool_pid"
    wait "$tool_pid" || true
    tool_pid=""
    echo "closed the tool after $close_after seconds"
    exit 0
  fi
fi
status=0
wait "$tool_pid" || status=$?
tool_pid=""
exit "$status"
