#!/bin/bash
# Download benchmark: the download cycle fetching a large file from the demo
# download script, served by nginx with php-fpm and by php -S, against what a
# user would do for a durable copy: curl -o FILE, then sync FILE. Also prints
# plain curl -o, the network transfer alone (curl -o /dev/null) and the flush
# alone (the sync after curl), and the fetching process's peak memory (goal: at
# most 16 MiB). Overlapping the flush with the transfer can at best bring the
# sum down to the larger of the two: the goal is ours 1.2 times as fast as
# curl + sync, or within 10 % of that best case where the disk rules 1.2 out.
# Each size runs only where the disk has room for it three times over (the
# served file, curl's copy, ours). Best of ZSR_BENCH_ROUNDS rounds (default 3),
# the measurements of a round side by side. Also prints how busy the CPUs were
# during the transfer alone: a transfer bound by the CPUs leaves the write-out
# no idle CPU time to overlap with.
# Needs the linux-release build: cmake --preset linux-release && cmake --build --preset linux-release
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
build=${ZSR_BENCH_BUILD:-$repo/build/linux-release}
driver=$build/bench/download/bench_download_tick
sizes_mib=${ZSR_BENCH_MIB:-1024 4096}
rounds=${ZSR_BENCH_ROUNDS:-3}
[ -x "$driver" ] || { echo "build $driver first (linux-release preset)" >&2; exit 2; }

source "$repo/bench/demo-server.sh"
source "$repo/bench/nginx-fpm-server.sh"
mkdir -p "$work/data/outbox" "$work/program" "$work/down"
start_demo_server download.php
php_port=$port
start_nginx_fpm download.php
nginx_port=$port
served=$work/data/outbox/big.bin

# Busy and total CPU ticks of the whole machine so far (all CPUs).
cpu_ticks() { awk '/^cpu / { print $2 + $3 + $4 + $7 + $8 + $9, $2 + $3 + $4 + $5 + $6 + $7 + $8 + $9 }' /proc/stat; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }
least() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b < a) ? b : a }'; }

# One round against the script at $1: sets the round's figures.
measure_round() {
  local url=$1 fetch="$1?getFile=big.bin&size=0" start mid end out
  rm -f "$work/curl.bin" "$work/down/big.bin"
  sync
  local busy1 total1 busy2 total2
  read -r busy1 total1 < <(cpu_ticks)
  transfer=$(curl -sf -o /dev/null -w '%{time_total}' "$fetch")
  read -r busy2 total2 < <(cpu_ticks)
  # How busy the machine's CPUs were during the transfer alone (server and client).
  transfer_busy=$(awk -v b=$((busy2 - busy1)) -v t=$((total2 - total1)) 'BEGIN { printf "%.0f", (t > 0 ? 100 * b / t : 0) }')
  start=$EPOCHREALTIME
  curl -sf -o "$work/curl.bin" "$fetch"
  mid=$EPOCHREALTIME
  sync "$work/curl.bin"
  end=$EPOCHREALTIME
  curl_only=$(elapsed "$start" "$mid") flush=$(elapsed "$mid" "$end") curl_sync=$(elapsed "$start" "$end")
  rm -f "$work/curl.bin"
  sync
  printf '[Upload]\ndisable=1\n[Download]\nRoot=%s\nPhp=%s\n' "$work/down/" "$url" >"$work/program/Options.ini"
  out=$("$driver" "$work/program/" 2>"$work/driver.log") || { cat "$work/driver.log" >&2; exit 1; }
  ours=$(sed -n 's/.*seconds=\([0-9.]*\).*/\1/p' <<<"$out")
  peak_kib=$(sed -n 's/.*peak_kib=\([0-9]*\).*/\1/p' <<<"$out")
  # The confirmation moved the served file; it goes back for the next round.
  mv "$work/data/delivered/big.bin" "$served"
}

status=0
for mib in $sizes_mib; do
  avail_kib=$(df -Pk "$work" | awk 'NR == 2 { print $4 }')
  if [ "$avail_kib" -lt $((3 * mib * 1024)) ]; then
    echo "fetch of $mib MiB: skipped, the disk has $((avail_kib / 1024)) MiB free, less than three times the file"
    continue
  fi
  head -c "$((mib * 1024 * 1024))" /dev/urandom >"$served"
  for served_by in "nginx+php-fpm $nginx_port" "php -S $php_port"; do
    name=${served_by% *} url="http://127.0.0.1:${served_by##* }/download.php"
    b_ours= b_curl= b_flush= b_sync= b_transfer= peak=0 busy=100
    for round in $(seq "$rounds"); do
      measure_round "$url"
      if [ "$round" = 1 ]; then
        cmp -s "$work/down/big.bin" "$served" || { echo "fetched file differs" >&2; exit 1; }
      fi
      b_ours=$(least "$b_ours" "$ours") b_curl=$(least "$b_curl" "$curl_only") b_flush=$(least "$b_flush" "$flush")
      b_sync=$(least "$b_sync" "$curl_sync") b_transfer=$(least "$b_transfer" "$transfer")
      [ "$peak_kib" -gt "$peak" ] && peak=$peak_kib
      busy=$(least "$busy" "$transfer_busy")
    done
    awk -v mib="$mib" -v name="$name" -v rounds="$rounds" -v o="$b_ours" -v s="$b_sync" -v c="$b_curl" \
        -v t="$b_transfer" -v f="$b_flush" -v k="$peak" -v busy="$busy" -v cpus="$(nproc)" 'BEGIN {
      best = t > f ? t : f
      printf "fetch of %d MiB from %s (best of %d):\n", mib, name, rounds
      printf "  ours through the cycle %.2f s (%.0f MiB/s); curl -o + sync %.2f s; plain curl -o %.2f s\n", o, mib / o, s, c
      printf "  transfer alone %.2f s, flush alone %.2f s, best case max(transfer, flush) %.2f s\n", t, f, best
      # The best case assumes the transfer leaves the CPUs time for the write-out.
      printf "  the %d CPUs were at least %d%% busy during the transfer alone%s\n", cpus, busy,
        (busy >= 90 ? ": the transfer is bound by the CPUs, which the write-out then competes for" : "")
      printf "  speed ours/(curl+sync) = %.2f (goal >= 1.2): %s\n", s / o, (s / o >= 1.2 ? "OK" : "below")
      printf "  speed ours/best case = %.2f (goal >= 0.90 where 1.2 is out of reach): %s\n", best / o, (best / o >= 0.9 ? "OK" : "below")
      printf "  speed ours/plain curl -o = %.2f\n", c / o
      printf "  peak memory of the fetching process: %.1f MiB (goal <= 16 MiB): %s\n", k / 1024, (k <= 16384 ? "OK" : "OVER")
      exit (k <= 16384 ? 0 : 1)
    }' || status=1
  done
done
exit $status
