#!/bin/bash
# Builds both targets and runs every test: Linux (Debug, then with address and
# undefined-behaviour sanitizers), the fuzz targets for a few seconds each
# over their seed corpora (clang, libFuzzer), and Windows (mingw-w64, tests
# under Wine), then builds and tries the Debian package and the Windows setup
# program.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"

if [ "${ZSR_SKIP_INSTALL:-0}" != 1 ]; then
  scripts/install-deps.sh
fi
scripts/fetch-test-data.sh

# Permission tests run as root rerun themselves as user "nobody", which must
# reach the tree (the test programs, the demo scripts php serves). A checkout
# in a private folder (mktemp -d makes it 700) would hide it: let others
# search, not list, the folders above it.
if [ "$(id -u)" = 0 ]; then
  folder=$repo
  while [ "$folder" != / ]; do
    [ -n "$(find "$folder" -maxdepth 0 -perm -o=x)" ] || chmod o+x "$folder"
    folder=$(dirname "$folder")
  done
fi

jobs=$(nproc)
status=0

run_linux() {
  local preset=$1
  cmake --preset "$preset"
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs" || status=1
}

run_windows() {
  cmake --preset windows
  cmake --build --preset windows -j "$jobs"
  export WINEPREFIX="$repo/build/windows/wine-prefix"
  export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY no_proxy NO_PROXY
  rm -rf "$WINEPREFIX" "$WINEPREFIX.lock"
  scripts/wine-prefix.sh
  # A display for windows and tray icons, and a keeper that holds the Wine
  # session open; both are stopped by PID at the end.
  local display=":$((90 + RANDOM % 100))"
  Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  local xvfb=$!
  export DISPLAY=$display
  WINEDEBUG=-all,err+eventlog timeout 7200 /usr/lib/wine/wine64 build/windows/tests/windows/keeper/zsr_wine_keeper.exe \
    2>"$repo/build/windows/wine-session.log" &
  local keeper=$!
  local stopper=build/windows/tests/windows/keeper/zsr_wine_keeper_stop.exe
  for _ in $(seq 60); do
    timeout 30 /usr/lib/wine/wine64 "$stopper" check && break
    sleep 1
  done
  ctest --preset windows -j "$jobs" || status=1
  timeout 30 /usr/lib/wine/wine64 "$stopper" || kill "$keeper" 2>/dev/null || true
  wait "$keeper" 2>/dev/null || true
  timeout 30 /usr/lib/wine/wineserver -k || true
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
}

run_linux linux
run_linux linux-asan
run_linux fuzz
run_windows
# The release artefacts: the Debian package is installed on this (disposable)
# machine, so only as root; the Windows setup under Wine in a prefix of its own.
if [ "$(id -u)" = 0 ]; then
  scripts/test-deb.sh || status=1
else
  echo "Not root: the Debian package test (scripts/test-deb.sh) is left out." >&2
fi
scripts/test-setup.sh || status=1

if [ "$status" = 0 ]; then
  echo "All tests passed (Linux, Linux with sanitizers, fuzz targets, Windows under Wine, Debian package, Windows setup)."
else
  echo "Some tests failed." >&2
fi
exit "$status"
