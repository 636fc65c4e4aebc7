#!/bin/bash
# Runs a command inside a Wine session of its own: a fresh prefix in
# $WINEPREFIX (build/windows/wine-prefix unless set), an Xvfb display for
# windows and tray icons, and a keeper that holds the session, with its
# services, open. Everything started here is stopped when the command ends,
# also when it fails or is interrupted. The standard error of the session's
# services, where Wine writes the event log's entries (each with its source,
# type and number), goes to $WINEPREFIX.log.
#   with-wine-session.sh COMMAND [ARGS...]
# Needs the windows preset's keeper (targets zsr_wine_keeper, zsr_wine_keeper_stop).
set -uo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
export WINEPREFIX="${WINEPREFIX:-$repo/build/windows/wine-prefix}"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" ZSR_WINE_SESSION=1
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY no_proxy NO_PROXY
wine=/usr/lib/wine/wine64
keeper_folder=$repo/build/windows/tests/windows/keeper
rm -rf "$WINEPREFIX" "$WINEPREFIX.lock"
"$repo/scripts/lib/wine-prefix.sh" || exit 1

xvfb=
keeper=
stop_session() {
  trap - EXIT INT TERM
  if [ -n "$keeper" ]; then
    timeout 30 $wine "$keeper_folder/zsr_wine_keeper_stop.exe" >/dev/null 2>&1 || kill "$keeper" 2>/dev/null
    wait "$keeper" 2>/dev/null
  fi
  timeout 30 /usr/lib/wine/wineserver -k 2>/dev/null
  # wineserver -k returns before the server has gone.
  timeout 30 /usr/lib/wine/wineserver -w 2>/dev/null
  if [ -n "$xvfb" ]; then
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
  fi
}
trap stop_session EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

display=":$((90 + RANDOM % 300))"
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display
# Whichever of the keeper and the first check starts the session, the
# manager and the services it starts inherit that program's standard error
# and debug channels: both programs get the same ones.
session_debug=-all,fixme+advapi,err+eventlog,warn+eventlog,trace+eventlog
: >"$WINEPREFIX.log"
WINEDEBUG=$session_debug timeout 7200 $wine "$keeper_folder/zsr_wine_keeper.exe" 2>>"$WINEPREFIX.log" &
keeper=$!
for _ in $(seq 60); do
  WINEDEBUG=$session_debug timeout 30 $wine "$keeper_folder/zsr_wine_keeper_stop.exe" check 2>>"$WINEPREFIX.log" && break
  sleep 1
done

"$@"
