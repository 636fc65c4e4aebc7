#!/bin/bash
# Download benchmark: the download cycle fetching a 1 GiB file from the demo
# download script under php -S, against curl fetching the same file from the
# same script. Prints both throughputs, their ratio, and the fetching process's
# peak memory (goal: at most 16 MiB).
# Needs the linux-release build: cmake --preset linux-release && cmake --build --preset linux-release
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
build=${ZSR_BENCH_BUILD:-$repo/build/linux-release}
driver=$build/bench/download/bench_download_tick
size_mib=${ZSR_BENCH_MIB:-1024}
[ -x "$driver" ] || { echo "build $driver first (linux-release preset)" >&2; exit 2; }

source "$repo/bench/demo-server.sh"
mkdir -p "$work/data/outbox" "$work/program" "$work/down"
start_demo_server download.php

head -c "$((size_mib * 1024 * 1024))" /dev/urandom >"$work/data/outbox/big.bin"
url="http://127.0.0.1:$port/download.php"
printf '[Upload]\ndisable=1\n[Download]\nRoot=%s\nPhp=%s\n' "$work/down/" "$url" >"$work/program/Options.ini"

curl_seconds=$(curl -s -o "$work/curl.bin" -w '%{time_total}' "$url?getFile=big.bin&size=0")
rm -f "$work/curl.bin"

ours=$("$driver" "$work/program/" 2>"$work/driver.log") || { cat "$work/driver.log" >&2; exit 1; }
ours_seconds=$(sed -n 's/.*seconds=\([0-9.]*\).*/\1/p' <<<"$ours")
peak_kib=$(sed -n 's/.*peak_kib=\([0-9]*\).*/\1/p' <<<"$ours")
cmp -s "$work/down/big.bin" "$work/data/delivered/big.bin" || { echo "fetched file differs" >&2; exit 1; }

awk -v mib="$size_mib" -v o="$ours_seconds" -v c="$curl_seconds" -v k="$peak_kib" 'BEGIN {
  printf "fetch of %d MiB: tick %.2f s (%.1f MiB/s), curl %.2f s (%.1f MiB/s), throughput ratio tick/curl = %.2f\n",
    mib, o, mib / o, c, mib / c, c / o
  printf "peak memory of the fetching process: %.1f MiB (goal <= 16 MiB): %s\n", k / 1024, (k <= 16384 ? "OK" : "OVER")
  exit (k <= 16384 ? 0 : 1)
}'
