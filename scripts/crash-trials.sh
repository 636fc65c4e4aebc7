#!/bin/sh
# On demand: the crash trials of the service program with many kills (1,000 by
# default, or the number given). Each trial drops uploads, publishes a large
# file, starts the service and kills it with SIGKILL at a random moment; at
# the end an undisturbed run finishes the work. Prints lost uploads, duplicate
# archive entries, partial or wrong downloads and truncated logs (all must
# be 0). CI runs the same test with 20 trials.
set -e
repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"
trials=${1:-1000}
cmake --preset linux >/dev/null
cmake --build --preset linux -j 2 --target test_service_crash_safety ZOFASentrelService
ZSR_CRASH_TRIALS=$trials build/linux/tests/integration/service/test_service_crash_safety
