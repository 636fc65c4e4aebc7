#!/bin/sh
# Builds the release benchmarks and runs the XML list benchmark: our reader
# against xmllint on the same million-entry list, and the download tick over
# it against the reader alone; ratios and peak memory printed.
set -e
repo=$(cd "$(dirname "$0")/../.." && pwd)
cd "$repo"
cmake --preset linux-release >/dev/null
cmake --build --preset linux-release --target zsr_bench_xml
build/linux-release/bench/xml/zsr_bench_xml
