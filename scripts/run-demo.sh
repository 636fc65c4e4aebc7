#!/bin/bash
# The main job: builds the service, serves the project's demo scripts with
# php -S on 127.0.0.1 and runs the service in the foreground against them.
# Ctrl+C stops both; nothing is left running.
#
# Environment: ZSR_SKIP_INSTALL=1 skips the package installation,
# ZSR_DEMO_PORT picks the port (default: a free one), ZSR_DEMO_DIR the folder
# of the run (default: build/demo).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"

if [ "${ZSR_SKIP_INSTALL:-0}" != 1 ]; then
  scripts/tools/install-deps.sh
fi
cmake --preset linux-release
cmake --build --preset linux-release -j "$(nproc)" --target ZOFASentrelService

program="$repo/build/linux-release/apps/ZOFASentrelService"
program_folder=$(dirname "$program")
run=${ZSR_DEMO_DIR:-$repo/build/demo}
run=$(mkdir -p "$run" && cd "$run" && pwd)
mkdir -p "$run/upload" "$run/download" "$run/server/outbox"

free_port() {
  php -r '$s = stream_socket_server("tcp://127.0.0.1:0"); $n = stream_socket_get_name($s, false);
          echo substr($n, strrpos($n, ":") + 1);'
}
port=${ZSR_DEMO_PORT:-$(free_port)}

# The settings of this run, next to the program: the demo file with this
# run's port and folders.
sed -e "s|127\.0\.0\.1:8080|127.0.0.1:$port|g" -e "s|/tmp/zsr-demo/|$run/|g" \
  demo/Options.ini > "$program_folder/Options.ini"

php_pid=""
service_pid=""
cleanup() {
  trap - EXIT INT TERM
  if [ -n "$service_pid" ] && kill -0 "$service_pid" 2>/dev/null; then
    # A stop request: the running tick ends, then the program.
    kill -TERM "$service_pid" 2>/dev/null || true
    wait "$service_pid" 2>/dev/null || true
  fi
  if [ -n "$php_pid" ]; then
    # php -S runs in a process group of its own, workers included.
    kill -TERM -- "-$php_pid" 2>/dev/null || kill -TERM "$php_pid" 2>/dev/null || true
    wait "$php_pid" 2>/dev/null || true
  fi
  echo "Demo stopped."
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Its own session, so Ctrl+C reaches the service first and the server can
# still answer the tick that is running.
ZSR_DEMO_DATA="$run/server/" setsid php -d variables_order=EGPCS -d upload_max_filesize=1G -d post_max_size=1G \
  -S "127.0.0.1:$port" -t "$repo/demo" >"$run/php.log" 2>&1 &
php_pid=$!
for _ in $(seq 100); do
  (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
  if ! kill -0 "$php_pid" 2>/dev/null; then
    echo "php -S did not start; see $run/php.log" >&2
    exit 1
  fi
  sleep 0.1
done

cat <<EOF

ZOFA Sentrel demo: the service runs in the foreground against the demo scripts
on http://127.0.0.1:$port/ (Ctrl+C stops both).

  Drop files to upload (*.txt) into:    $run/upload/
  The server keeps what it received in: $run/server/received/
  Put files for the server to publish:  $run/server/outbox/
  Downloaded files appear in:           $run/download/
  Confirmed files move on the server to: $run/server/delivered/
  Uploaded files are archived in:       $run/upload/UsedFiles/

  Settings: $program_folder/Options.ini
  Logs:     $program_folder/Upload.log, Download.log, Error.log
  Server:   $run/server/journal.log, $run/php.log

EOF

"$program" &
service_pid=$!
set +e
wait "$service_pid"
status=$?
set -e
service_pid=""
exit "$status"
