#!/bin/bash
# Runs a test program with tinyproxy on 127.0.0.1, demanding the credentials
# "zsr" / "s3cret": its port goes to the program in ZSR_TEST_PROXY_PORT, its
# log (as Wine shows it) in ZSR_TEST_PROXY_LOG. The proxy is stopped when the
# program ends, also when this script is ended.
. "$(cd "$(dirname "$0")/../.." && pwd)/scripts/lib/loopback-ports.sh"
folder=$(mktemp -d)
port=$(free_port 127.0.0.1)
cat >"$folder/tinyproxy.conf" <<CONF
Port $port
Listen 127.0.0.1
Timeout 30
MaxClients 20
Allow 127.0.0.1
LogFile "$folder/tinyproxy.log"
LogLevel Info
BasicAuth zsr s3cret
CONF
tinyproxy -d -c "$folder/tinyproxy.conf" </dev/null >/dev/null 2>&1 &
proxy=$!
stop() {
  trap - EXIT
  kill -TERM "$proxy" 2>/dev/null
  wait "$proxy" 2>/dev/null
  rm -rf "$folder"
}
trap stop EXIT
trap 'exit 143' TERM INT
wait_for_port 127.0.0.1 "$port"
ZSR_TEST_PROXY_PORT=$port ZSR_TEST_PROXY_LOG="Z:$(printf '%s' "$folder/tinyproxy.log" | tr / '\\')" "$@"
status=$?
exit $status
