#!/bin/bash
# Builds the Windows preset and runs its tests under Wine, in a Wine session
# of their own (scripts/lib/with-wine-session.sh: a fresh prefix, a display and a
# keeper, all stopped at the end). Extra arguments go to ctest, so
#   scripts/windows-tests.sh -R tray
# runs a part. Exits with ctest's status.
set -uo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"
jobs=$(nproc)

cmake --preset windows || exit 1
cmake --build --preset windows -j "$jobs" || exit 1
scripts/lib/with-wine-session.sh ctest --preset windows -j "$jobs" "$@"
