#!/bin/bash
# HTTP client benchmark against curl, both against the same local server
# (bench_http_server, started here) in the same run:
#   - a 1 GiB download into a file (HttpGetStream / curl -o)
#   - a 1 GiB upload as a multipart form (HttpPostForm / curl -F)
#   - 10,000 confirmations on one kept-alive client (ours / one curl process
#     given all the addresses)
# Each is measured three times, alternating, and the best time counts. Prints
# the times, the throughput ratios ours/curl (goal: at least 1.0 each) and our
# peak memory (goal: at most 16 MiB). Builds nothing: it needs the
# linux-release build (cmake --preset linux-release && cmake --build --preset linux-release).
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
build=${ZSR_BENCH_BUILD:-$repo/build/linux-release}
server_bin=$build/bench/http/bench_http_server
client_bin=$build/bench/http/bench_http_client
size_mib=${ZSR_BENCH_MIB:-1024}
confirmations=${ZSR_BENCH_CONFIRMATIONS:-10000}
rounds=${ZSR_BENCH_ROUNDS:-3}
for binary in "$server_bin" "$client_bin"; do
  [ -x "$binary" ] || { echo "build $binary first (linux-release preset)" >&2; exit 2; }
done

work=$(mktemp -d)
server=
cleanup() {
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

head -c "$((size_mib * 1024 * 1024))" /dev/urandom >"$work/big.bin"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
"$server_bin" "$port" "$work/big.bin" &
server=$!
base="http://127.0.0.1:$port"
for _ in $(seq 100); do curl -s "$base/download.php?test=1" >/dev/null && break; sleep 0.1; done

. "$repo/bench/compare-with-curl.sh"

ratios=()
file_url="$base/download.php?getFile=big.bin&size=$((size_mib * 1024 * 1024))"
# A check that both clients fetch the same bytes before timing anything.
"$client_bin" download "$file_url" "$work/ours.bin" >/dev/null
cmp -s "$work/ours.bin" "$work/big.bin" || { echo "our download differs from the file" >&2; exit 1; }
rm -f "$work/ours.bin"

best "download ${size_mib} MiB" "$client_bin" download "$file_url" "$work/ours.bin" \
  -- curl -s -o "$work/curl.bin" "$file_url"
best "upload ${size_mib} MiB (multipart form)" "$client_bin" post "$base/upload.php" "$work/big.bin" \
  -- curl -s -o /dev/null -F "AIRFile=@$work/big.bin" -F "idHeadquarters=0" "$base/upload.php"

for i in $(seq 0 $((confirmations - 1))); do
  printf 'url = "%s/download.php?confirmFile=file%%20%d.txt"\noutput = "/dev/null"\n' "$base" "$i"
done >"$work/curl-urls"
best "$confirmations confirmations, one connection" "$client_bin" confirm "$base/download.php" "$confirmations" \
  -- curl -s -K "$work/curl-urls"

echo "ratios ours/curl: ${ratios[*]} (goal >= 1.0 each); our peak memory $(awk -v k="$worst_peak" 'BEGIN { printf "%.1f", k / 1024 }') MiB (goal <= 16 MiB)"
