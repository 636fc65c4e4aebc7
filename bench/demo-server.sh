# Sourced by the cycle benchmarks: a work folder removed on exit, and the demo
# scripts under php -S on a free loopback port.
#   start_demo_server <script> [php options...]   sets $port and $server
work=$(mktemp -d)
server=
cleanup() {
  if [ -n "$server" ]; then kill "$server" 2>/dev/null; wait "$server" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

start_demo_server() {
  local script=$1
  shift
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
  ZSR_DEMO_DATA="$work/data/" php "$@" -S "127.0.0.1:$port" -t "$repo/demo" >/dev/null 2>&1 &
  server=$!
  for _ in $(seq 100); do curl -s "http://127.0.0.1:$port/$script?test=1" >/dev/null && break; sleep 0.1; done
}
