#!/bin/bash
# Runs a Windows test program beside a host helper that kills, with SIGKILL,
# the host process that runs a Windows program of this Wine prefix: the hard
# end a program cannot see coming (no Windows call ends a process that way).
# The program asks through files in the folder it finds (as Wine shows it) in
# ZSR_TEST_KILL_REQUESTS: it writes "<n>.kill" holding the program's Windows
# path, the helper kills every process of the prefix that runs that program,
# waits until they are gone and writes "<n>.done" holding their count.
#   with-host-kill.sh PROGRAM [ARGS...]
set -u
repo=$(cd "$(dirname "$0")/../../.." && pwd)
prefix=${WINEPREFIX:-$repo/build/wine-prefix}
requests=$(mktemp -d)
. "$repo/scripts/lib/wine-processes.sh"

serve() {
  local request program pids count
  while :; do
    for request in "$requests"/*.kill; do
      [ -f "$request" ] || continue
      program=$(tr -d '\r\n' <"$request")
      pids=$(wine_processes "$prefix" "$program")
      count=0
      for pid in $pids; do
        kill -KILL "$pid" 2>/dev/null && count=$((count + 1))
      done
      for pid in $pids; do
        while [ -e "/proc/$pid" ] && ! grep -q '^[0-9]* (.*) Z' "/proc/$pid/stat" 2>/dev/null; do sleep 0.01; done
      done
      rm -f "$request"
      echo "$count" >"${request%.kill}.part"
      mv "${request%.kill}.part" "${request%.kill}.done"
    done
    sleep 0.01
  done
}

serve &
helper=$!
trap 'kill "$helper" 2>/dev/null; wait "$helper" 2>/dev/null; rm -rf "$requests"' EXIT
ZSR_TEST_KILL_REQUESTS="Z:$(printf '%s/' "$requests" | tr / '\\')" "$@"
status=$?
exit $status
