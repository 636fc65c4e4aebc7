#!/bin/bash
# Runs a test program with PHP's built-in server serving the demo scripts on
# 127.0.0.1 (with --ipv6 as the first argument: on ::1 only): its address
# goes to the program in ZSR_TEST_PHP_URL, and a port where nobody listens in
# ZSR_TEST_CLOSED_PORT, the scripts' data folder (as Wine shows it) in
# ZSR_TEST_PHP_DATA. The server runs in a process group of its own and is
# stopped with it when the program ends, also when this script is ended.
repo=$(cd "$(dirname "$0")/../.." && pwd)
host=127.0.0.1
if [ "${1:-}" = --ipv6 ]; then
  host='[::1]'
  shift
fi
. "$repo/scripts/lib/loopback-ports.sh"
port=$(free_port "$host")
closed=$(free_port "$host")
data=$(mktemp -d)
ZSR_DEMO_DATA="$data/" setsid php -S "$host:$port" -t "$repo/demo" </dev/null >/dev/null 2>&1 &
php=$!
stop() {
  trap - EXIT
  kill -TERM -- "-$php" 2>/dev/null
  wait "$php" 2>/dev/null
  rm -rf "$data"
}
trap stop EXIT
trap 'exit 143' TERM INT
wait_for_port "$host" "$port"
ZSR_TEST_PHP_URL="http://$host:$port/" ZSR_TEST_CLOSED_PORT=$closed \
  ZSR_TEST_PHP_DATA="Z:$(printf '%s/' "$data" | tr / '\\')" "$@"
status=$?
exit $status
