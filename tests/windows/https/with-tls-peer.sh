#!/bin/bash
# Runs a Windows test program under Wine beside the local TLS peer, which
# runs natively: php -S serving the demo scripts, and tls-peer.sh in front of
# it. The program finds the peer's folder in ZSR_TLS_PEER. Everything started
# here is stopped when the program ends, also when this script is ended:
# PHP's server in its own process group, so its workers go with it.
#   with-tls-peer.sh EMULATOR PROGRAM [ARGS...]
set -u
repo=$(cd "$(dirname "$0")/../../.." && pwd)
emulator=$1
shift
python=$(command -v /usr/bin/python3 || command -v python3)
dir=$(mktemp -d)
mkdir -p "$dir/data"
port=$("$python" -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
ZSR_DEMO_DATA="$dir/data/" PHP_CLI_SERVER_WORKERS=4 setsid php -d variables_order=EGPCS -S "127.0.0.1:$port" \
  -t "$repo/demo" </dev/null >/dev/null 2>&1 &
php_pid=$!
stop() {
  trap - EXIT
  "$repo/tests/support/tls/tls-peer.sh" stop "$dir" 2>/dev/null
  kill -TERM -- "-$php_pid" 2>/dev/null
  wait "$php_pid" 2>/dev/null
  rm -rf "$dir"
}
trap stop EXIT
trap 'exit 143' TERM INT
for _ in $(seq 200); do
  if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then break; fi
  sleep 0.05
done
status=1
if "$repo/tests/support/tls/tls-peer.sh" start "$dir" "$port"; then
  ZSR_TLS_PEER="$dir" "$emulator" "$@"
  status=$?
fi
exit $status
