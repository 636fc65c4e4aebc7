#!/bin/bash
# The main job: builds the service, serves the demo scripts with php -S on
# 127.0.0.1 and runs the service in the foreground against them.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"
if [ "${ZSR_SKIP_INSTALL:-0}" != 1 ]; then
  scripts/install-deps.sh
fi
cmake --preset linux-release
cmake --build --preset linux-release -j "$(nproc)"
echo "Built. The service program is not wired up yet."
