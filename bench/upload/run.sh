#!/bin/bash
# Upload benchmark: one upload tick posting a 1 GiB file to the demo upload
# script under php -S, against curl -F posting the same file to the same
# script. Prints both throughputs, their ratio, and the tick's peak memory
# (goal: at most 16 MiB).
# Needs the linux-release build: cmake --preset linux-release && cmake --build --preset linux-release
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
build=${ZSR_BENCH_BUILD:-$repo/build/linux-release}
driver=$build/bench/upload/bench_upload_tick
size_mib=${ZSR_BENCH_MIB:-1024}
[ -x "$driver" ] || { echo "build $driver first (linux-release preset)" >&2; exit 2; }

source "$repo/bench/demo-server.sh"
mkdir -p "$work/data" "$work/program" "$work/up"
start_demo_server upload.php -d upload_max_filesize=4G -d post_max_size=4G -d upload_tmp_dir="$work"

head -c "$((size_mib * 1024 * 1024))" /dev/urandom >"$work/up/big.txt"
url="http://127.0.0.1:$port/upload.php"
printf '[Upload]\nRoot=%s\nPhp=%s\nFormat=*.txt\nidHeadquarters=0\n[Download]\ndisable=1\n' "$work/up/" "$url" \
  >"$work/program/Options.ini"

ours=$("$driver" "$work/program/" 2>"$work/driver.log") || { cat "$work/driver.log" >&2; exit 1; }
ours_seconds=$(sed -n 's/.*seconds=\([0-9.]*\).*/\1/p' <<<"$ours")
peak_kib=$(sed -n 's/.*peak_kib=\([0-9]*\).*/\1/p' <<<"$ours")

archived=$(ls "$work/up/UsedFiles/")
curl_seconds=$(curl -s -o /dev/null -w '%{time_total}' -F "AIRFile=@$work/up/UsedFiles/$archived" \
  -F idHeadquarters=0 "$url")

awk -v mib="$size_mib" -v o="$ours_seconds" -v c="$curl_seconds" -v k="$peak_kib" 'BEGIN {
  printf "upload of %d MiB: tick %.2f s (%.1f MiB/s), curl -F %.2f s (%.1f MiB/s), throughput ratio tick/curl = %.2f\n",
    mib, o, mib / o, c, mib / c, c / o
  printf "peak memory of the tick process: %.1f MiB (goal <= 16 MiB): %s\n", k / 1024, (k <= 16384 ? "OK" : "OVER")
  exit (k <= 16384 ? 0 : 1)
}'
