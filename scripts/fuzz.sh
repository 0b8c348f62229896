#!/usr/bin/env bash
# Fuzzes the readers of outside text files: "config.txt", "ftpserver.cfg", the master cost CSV
# files and data link (".udl") files, with libFuzzer, AddressSanitizer and UBSan. Installs clang
# and libFuzzer when missing, builds into build-fuzz/ (or $FUZZ_BUILD_DIR), seeds each target with
# small realistic inputs and runs each for RUNS executions; an input that takes longer than
# TIMEOUT seconds counts as a hang. Run by hand, not by CTest.
# Usage: scripts/fuzz.sh [runs (default 1000000)] [target ...]
# Prints executions, time, crashes and hangs per target; exits non-zero when any target crashed
# or hung (its input is left in build-fuzz/fuzz-<target>/artifacts/).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD_DIR:-$here/build-fuzz}
runs=${1:-1000000}
shift || true
targets=("$@")
((${#targets[@]})) || targets=(config_text_fuzzer ftp_settings_fuzzer master_cost_fuzzer udl_fuzzer)
timeout=${TIMEOUT:-5}

# shellcheck source=apt-missing.sh
. "$here/scripts/apt-missing.sh"
apt_install_missing clang libclang-rt-14-dev

flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S "$here" -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNHOLT_FUZZ=ON -DVARNHOLT_BUILD_TESTS=OFF \
  -DVARNHOLT_BUILD_BENCH=OFF -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$build" -j "${JOBS:-3}" --target "${targets[@]}"

# Seeds: a few inputs of each kind as workstations write them (CR LF, UTF-8 with a byte-order
# mark, Windows-1252, UTF-16LE for data link files).
seed() { # target name bytes...
  mkdir -p "$build/fuzz-$1/seeds"
  printf "$3" >"$build/fuzz-$1/seeds/$2"
}
seed config_text_fuzzer plain 'MACCHINE=m4cchine\r\nPREZZI=pr3zzi\r\nCOMPANYNAME=Brenvik AB\r\nCOMPANY=426\r\n'
seed config_text_fuzzer bom '\xef\xbb\xbfCOMPANYNAME = Caf\xc3\xa9 \nCOMPANY=  -12x\nPREZZI=a=b\n'
seed config_text_fuzzer cp1252 'PREZZI=\xe9\x80\rMACCHINE\r\nCOMPANY=99999999999\n'
seed ftp_settings_fuzzer full 'HOST=ftp.example:21\r\nUSER=importer\r\nPASSWORD=S3cret\xe9\x80\r\nA=\r\nB=\r\nC=\r\nD=\r\nE=\r\nF=\r\nREMOTE=/in\r\nPROCESSED=done/\r\n'
seed ftp_settings_fuzzer short '\xef\xbb\xbfHOST = h \nUSER\nPASSWORD=a=b\n\nREMOTE=/x\n'
seed ftp_settings_fuzzer lonecr 'HOST=h\rUSER=u\r\nPASSWORD=\t \r\n   \r\n'
seed master_cost_fuzzer semicolon 'MATNR;WERKS;DATUM;PREIS;CODART\r\n1;2;3;12,50;CODART-0\r\n\r\n1;2;3;7.25;O'"'"'BRIEN;\r\nno separator\r\n'
seed master_cost_fuzzer comma '\xef\xbb\xbfh\n1,2,3,7.25,CAF\xc3\x89,\n1,2,3,1e3,X,,\n'
seed master_cost_fuzzer cp1252 'h\r\n1;2;3; 8,25 ;CAF\xc9\r\n1;2;3;nan;A\r\n'
seed udl_fuzzer utf16 '\xff\xfe[\0o\0l\0e\0d\0b\0]\0\r\0\n\0;\0 \0c\0\r\0\n\0P\0r\0o\0v\0i\0d\0e\0r\0=\0J\0e\0t\0;\0D\0a\0t\0a\0 \0S\0o\0u\0r\0c\0e\0=\0"\0P\0.\0m\0d\0b\0"\0\r\0\n\0'
seed udl_fuzzer utf8 '[oledb]\n; Everything after this line is an OLE DB initstring\nProvider=Microsoft.Jet.OLEDB.4.0;Data Source=Prezzi.mdb;Jet OLEDB:Database Password="a;""b"\n'
seed udl_fuzzer quoted "[oledb]\r\nData Source='it''s.mdb' ; Password= x y ;Provider=\r\n"

status=0
report=()
for target in "${targets[@]}"; do
  dir=$build/fuzz-$target
  mkdir -p "$dir/work" "$dir/artifacts"
  rm -f "$dir"/artifacts/*
  log=$dir/last-run.log
  start=$(date +%s%N)
  set +e
  (cd "$dir" && "$build/fuzz/$target" -runs="$runs" -timeout="$timeout" -rss_limit_mb=2048 -max_len=4096 \
    -print_final_stats=1 -artifact_prefix="$dir/artifacts/" "$dir/work" "$dir/seeds") >"$log" 2>&1
  rc=$?
  set -e
  tenths=$((($(date +%s%N) - start) / 100000000))
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  crashes=$(find "$dir/artifacts" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'oom-*' \) | wc -l)
  hangs=$(find "$dir/artifacts" -type f -name 'timeout-*' | wc -l)
  ((rc == 0 && crashes == 0 && hangs == 0)) || status=1
  report+=("$(printf '%-22s %12s executions %6d.%d s %3d crashes %3d hangs  (exit %d)' \
    "$target" "${executions:-?}" $((tenths / 10)) $((tenths % 10)) "$crashes" "$hangs" "$rc")")
done
printf '%s\n' "${report[@]}"
exit $status
