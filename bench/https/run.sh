#!/bin/bash
# HTTPS client benchmark against curl, both against the same local TLS server
# in the same run: nginx with ssl (tests/support/tls/tls-peer.sh, a test
# authority made for the run and trusted by both clients: SSL_CERT_FILE for
# ours, --cacert for curl) in front of bench_http_server.
#   - a 1 GiB download into a file (HttpGetStream / curl -o)
#   - a 1 GiB upload as a multipart form (HttpPostForm / curl -F)
# Each is measured three times, alternating, and the best time counts. Prints
# the throughput ratios ours/curl (goal: at least 0.9 each) and our peak
# memory (goal: at most 16 MiB). Needs the linux-release build.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
build=${ZSR_BENCH_BUILD:-$repo/build/linux-release}
server_bin=$build/bench/http/bench_http_server
client_bin=$build/bench/http/bench_http_client
size_mib=${ZSR_BENCH_MIB:-1024}
rounds=${ZSR_BENCH_ROUNDS:-3}
for binary in "$server_bin" "$client_bin"; do
  [ -x "$binary" ] || { echo "build $binary first (linux-release preset)" >&2; exit 2; }
done

work=$(mktemp -d)
server=
cleanup() {
  "$repo/tests/support/tls/tls-peer.sh" stop "$work/peer" || true
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

head -c "$((size_mib * 1024 * 1024))" /dev/urandom >"$work/big.bin"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
"$server_bin" "$port" "$work/big.bin" &
server=$!
mkdir -p "$work/peer"
"$repo/tests/support/tls/tls-peer.sh" start "$work/peer" "$port"
export SSL_CERT_FILE=$work/peer/ca.pem
base="https://localhost:$(sed -n 's/^good=//p' "$work/peer/ports")"
for _ in $(seq 100); do curl -s --cacert "$SSL_CERT_FILE" "$base/download.php?test=1" >/dev/null && break; sleep 0.1; done

. "$repo/bench/compare-with-curl.sh"

ratios=()
file_url="$base/download.php?getFile=big.bin&size=$((size_mib * 1024 * 1024))"
"$client_bin" download "$file_url" "$work/ours.bin" >/dev/null
cmp -s "$work/ours.bin" "$work/big.bin" || { echo "our download differs from the file" >&2; exit 1; }
rm -f "$work/ours.bin"

best "https download ${size_mib} MiB" "$client_bin" download "$file_url" "$work/ours.bin" \
  -- curl -s --cacert "$SSL_CERT_FILE" -o "$work/curl.bin" "$file_url"
best "https upload ${size_mib} MiB (multipart form)" "$client_bin" post "$base/upload.php" "$work/big.bin" \
  -- curl -s --cacert "$SSL_CERT_FILE" -o /dev/null -F "AIRFile=@$work/big.bin" -F "idHeadquarters=0" "$base/upload.php"

echo "ratios ours/curl: ${ratios[*]} (goal >= 0.9 each); our peak memory $(awk -v k="$worst_peak" 'BEGIN { printf "%.1f", k / 1024 }') MiB (goal <= 16 MiB)"
