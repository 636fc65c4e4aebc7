#!/bin/sh
# On demand: the kill trials of the Windows service under Wine's Service
# Control Manager with many kills (200 by default, or the number given). Each
# trial drops uploads, publishes files to fetch (every other one large),
# starts the service through the manager and kills its host process with
# SIGKILL at a random moment; at the end an undisturbed run finishes the work.
# Prints failed restarts, lost uploads, files posted twice, duplicate archive
# entries, partial or wrong downloads and truncated log records (all must be
# 0). CI runs the same test with 20 trials (test_windows_service_kill_trials).
set -e
repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"
trials=${1:-200}
cmake --preset windows >/dev/null
cmake --build --preset windows -j 2 --target test_windows_service_kill_trials ZOFASentrelService \
  zsr_wine_keeper zsr_wine_keeper_stop
# About eight seconds a trial, with the final run; the time bound of a test
# program under Wine grows with them.
export ZSR_KILL_TRIALS=$trials ZSR_WINE_TIMEOUT=$((600 + 8 * trials))
exec scripts/lib/with-wine-session.sh tests/windows/with-php.sh tests/windows/service/with-host-kill.sh \
  scripts/lib/wine-run.sh build/windows/tests/windows/service/test_windows_service_kill_trials.exe
