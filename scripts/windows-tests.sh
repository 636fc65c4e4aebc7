#!/bin/bash
# Builds the Windows preset and runs its tests under Wine: a fresh prefix, a
# display for windows and tray icons (Xvfb) and a keeper that holds the Wine
# session open, all stopped at the end. Extra arguments go to ctest, so
#   scripts/windows-tests.sh -R tray
# runs a part. Exits with ctest's status.
set -uo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"
jobs=$(nproc)

cmake --preset windows || exit 1
cmake --build --preset windows -j "$jobs" || exit 1
export WINEPREFIX="$repo/build/windows/wine-prefix"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY no_proxy NO_PROXY
rm -rf "$WINEPREFIX" "$WINEPREFIX.lock"
scripts/wine-prefix.sh || exit 1

display=":$((90 + RANDOM % 100))"
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display
WINEDEBUG=-all,err+eventlog timeout 7200 /usr/lib/wine/wine64 build/windows/tests/windows/keeper/zsr_wine_keeper.exe \
  2>"$repo/build/windows/wine-session.log" &
keeper=$!
stopper=build/windows/tests/windows/keeper/zsr_wine_keeper_stop.exe
for _ in $(seq 60); do
  timeout 30 /usr/lib/wine/wine64 "$stopper" check && break
  sleep 1
done

status=0
ctest --preset windows -j "$jobs" "$@" || status=1

timeout 30 /usr/lib/wine/wine64 "$stopper" || kill "$keeper" 2>/dev/null || true
wait "$keeper" 2>/dev/null || true
timeout 30 /usr/lib/wine/wineserver -k || true
kill "$xvfb" 2>/dev/null || true
wait "$xvfb" 2>/dev/null || true
exit "$status"
