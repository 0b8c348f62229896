#!/usr/bin/env bash
# Makes the demo workstations that scripts/run.sh starts, from the schema files:
#   bash scripts/make-workstation.sh <folder> [company number] [company name]
# <folder>/company  the company's workstation (user mode): "Prezzi.mdb" and "Macchine.mdb" with
#                   sample data (SQLCipher), "config.cfg" (encrypted), "Excel/"
# <folder>/maker    the maker's workstation (administration mode): "Archivi/VOVODIDO.mdb" whose
#                   DBPASSWD rows list the demo companies, the maker's copies of the company's
#                   databases, "Excel/"
# <folder>/ftp      the FTP server's files: "master" holds a sample master cost file
# <folder>/mail, <folder>/storage  the mails received and the storage emulator's data
# The database passwords are VARNHOLT_WS_PREZZI_PASSWORD and VARNHOLT_WS_MACCHINE_PASSWORD when
# set, otherwise made here; they go into the encrypted "config.cfg" and the maker's product
# database and are never printed. An existing folder is replaced. Needs the built tree
# ($BUILD_DIR, default build/).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
builder="$build/tests/support/vh_make_workstation"
if [ $# -lt 1 ]; then
  sed -n '2,14p' "$0" >&2
  exit 2
fi
folder=$1
company=${2:-426}
name=${3:-Climatech Varnholt S.r.l.}
[ -x "$builder" ] || { echo "$builder is missing: build the tree first (scripts/build.sh)" >&2; exit 1; }

new_password() { LC_ALL=C tr -dc 'A-Za-z0-9' </dev/urandom | head -c 24 || true; }
prezzi=${VARNHOLT_WS_PREZZI_PASSWORD:-$(new_password)}
macchine=${VARNHOLT_WS_MACCHINE_PASSWORD:-$(new_password)}

umask 077
rm -rf "$folder.partial"
mkdir -p "$folder.partial"
for mode in company maker; do
  VARNHOLT_WS_PREZZI_PASSWORD=$prezzi VARNHOLT_WS_MACCHINE_PASSWORD=$macchine \
    "$builder" databases "$folder.partial/$mode" "$mode" "$company" "$name" >/dev/null
  cp -r "$here/Excel" "$folder.partial/$mode/Excel"
done
VARNHOLT_WS_PREZZI_PASSWORD=$prezzi \
  "$builder" master "$folder.partial/company/Prezzi.mdb" "$folder.partial/ftp/master"
mkdir -p "$folder.partial/ftp/processed" "$folder.partial/mail" "$folder.partial/storage"
unset prezzi macchine
rm -rf "$folder"
mv "$folder.partial" "$folder"
chmod 700 "$folder"
echo "made the workstations in $folder"
