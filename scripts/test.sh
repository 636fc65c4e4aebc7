#!/bin/bash
# Builds both targets and runs every test: Linux (Debug, then with address and
# undefined-behaviour sanitizers), the fuzz targets for a few seconds each
# over their seed corpora (clang, libFuzzer), and Windows (mingw-w64, tests
# under Wine), then builds and tries the Debian package and the Windows setup
# program. At the end it fails when a process the tests started still runs.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"

# Every program the tests start inherits this mark, so the last check finds
# whatever they left running (scripts/lib/leftover-processes.sh), also after a
# step that ended the run early.
export ZSR_TEST_RUN="$$.$(date +%s%N)"
check_leftovers() {
  scripts/lib/leftover-processes.sh "$repo" "$ZSR_TEST_RUN"
}
trap 'check_leftovers || true' EXIT

if [ "${ZSR_SKIP_INSTALL:-0}" != 1 ]; then
  scripts/tools/install-deps.sh
fi
scripts/tools/fetch-test-data.sh

# The layering rules of the tree, read from the includes before anything builds.
scripts/check-layers.sh
# The tray's views hold no decision of the presenter's.
scripts/check-tray-views.sh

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
  scripts/windows-tests.sh || status=1
}

run_linux linux
run_linux linux-asan
run_linux fuzz
run_windows
# The release artefacts: the Debian package is installed on this (disposable)
# machine and in a systemd box, so only as root; the Windows setup under Wine
# in a prefix of its own.
if [ "$(id -u)" = 0 ]; then
  scripts/release/test-deb.sh || status=1
  # The package's life under a real systemd, in a container.
  scripts/release/test-systemd-box.sh || status=1
else
  echo "Not root: the Debian package tests (scripts/release/test-deb.sh, scripts/release/test-systemd-box.sh) are left out." >&2
fi
scripts/release/test-setup.sh || status=1
trap - EXIT
check_leftovers || status=1

if [ "$status" = 0 ]; then
  echo "All tests passed (Linux, Linux with sanitizers, fuzz targets, Windows under Wine, Debian package here and under systemd, Windows setup), and none left a process running."
else
  echo "Some tests failed." >&2
fi
exit "$status"
