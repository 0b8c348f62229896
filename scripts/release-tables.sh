#!/usr/bin/env bash
# Plays the design program on the demo workstations: once it has taken a database's tables,
# it sets the company's slots of that database to "0: Download available".
#   scripts/release-tables.sh [--folder DIR] prices|machines
# The local servers must run (scripts/run.sh); their endpoints come from DIR/run/servers, the
# company, account and key from the company's encrypted settings files.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
folder=$here/workstation
database=
while [ $# -gt 0 ]; do
    case $1 in
    --folder) folder=${2:?--folder needs a folder}; shift ;;
    prices|machines) database=$1 ;;
    *) echo "usage: $0 [--folder DIR] prices|machines" >&2; exit 2 ;;
    esac
    shift
done
[ -n "$database" ] || { echo "usage: $0 [--folder DIR] prices|machines" >&2; exit 2; }
servers=$folder/run/servers
[ -f "$servers" ] || { echo "the local servers do not run (no $servers): start scripts/run.sh first" >&2; exit 1; }
value() { sed -n "s/^$1=//p" "$servers" | head -n 1; }
VARNHOLT_STORAGE_TABLE_ENDPOINT=$(value TABLE) VARNHOLT_STORAGE_BLOB_ENDPOINT=$(value BLOB) \
    VARNHOLT_STORAGE_CA_FILE=$(value CA) \
    "$build/tests/support/vh_make_workstation" release "$folder" "$database"
echo "released the $database tables of the company"
