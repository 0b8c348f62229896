#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks to build, run and test the tool. Idempotent: it asks
# apt only for missing packages, and npm only when the local Azurite is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

packages=(
  build-essential cmake pkg-config git
  libwxgtk3.2-dev                       # GUI and wxBase
  libsqlcipher-dev sqlcipher            # cost databases
  libzip-dev libpugixml-dev             # workbooks
  libcurl4-openssl-dev libssl-dev openssl nlohmann-json3-dev   # storage, FTP, mail, settings files
  libgtest-dev libgmock-dev             # tests
  python3 python3-openpyxl python3-pyftpdlib python3-aiosmtpd  # second programs in the tests
  libreoffice-calc-nogui                # a second spreadsheet program in the tests
  xvfb xauth                            # GUI tests without a display
  locales                               # localedef: the list's dates in other locales (tests)
  clang libclang-rt-14-dev              # libFuzzer
  libxlsxwriter-dev                     # benchmark reference only
)

# Azurite, the storage emulator of the tests, needs Node.js with npm; a machine may bring its own.
command -v npm >/dev/null 2>&1 || packages+=(nodejs npm)
# shellcheck source=apt-missing.sh
. "$here/scripts/apt-missing.sh"
apt_install_missing "${packages[@]}"

# Azurite stays inside the checkout (tools/node), not installed globally.
if [ ! -x "$here/tools/node/node_modules/.bin/azurite" ]; then
  mkdir -p "$here/tools/node"
  (cd "$here/tools/node" && npm install --no-audit --no-fund --silent azurite@3 >/dev/null)
fi
