#!/bin/bash
# On demand: a long fuzzing campaign over every libFuzzer target (default 10
# million executions each; `scripts/fuzz-campaign.sh 50000000` for more, or
# name targets after the count). Each target starts from its seed corpus in
# tests/fuzz/<target>/corpus and grows a corpus of its own under
# build/fuzz/campaign/. Prints executions, speed and findings per target; a
# crash, leak or time-out leaves its input in build/fuzz/campaign/ to be
# turned into a regression case (a file in the target's corpus folder).
# ZSR_FUZZ_MAX_SECONDS, when set, also ends each target after that many
# seconds (for a campaign that must fit a time budget).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"
runs=${1:-10000000}
shift || true
targets=("$@")
if [ ${#targets[@]} = 0 ]; then
  targets=(xml_list settings log_reader http_answer address)
fi

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j 2

status=0
summary=""
for target in "${targets[@]}"; do
  work=build/fuzz/campaign/$target
  mkdir -p "$work/corpus"
  log=$work/fuzz.log
  set +e
  "build/fuzz/tests/fuzz/fuzz_$target" -runs="$runs" -max_total_time="${ZSR_FUZZ_MAX_SECONDS:-0}" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work/" "$work/corpus" "tests/fuzz/$target/corpus" >"$log" 2>&1
  code=$?
  set -e
  executed=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo 0)
  speed=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo 0)
  findings=$(find "$work" -maxdepth 1 -name 'crash-*' -o -maxdepth 1 -name 'leak-*' -o -maxdepth 1 -name 'timeout-*' -o -maxdepth 1 -name 'oom-*' | wc -l)
  line="$target: $executed executions, $speed per second, corpus $(ls "$work/corpus" | wc -l) inputs, findings $findings, exit $code"
  echo "$line"
  summary+="$line"$'\n'
  [ "$code" = 0 ] && [ "$findings" = 0 ] || status=1
done
printf '\nFuzz campaign (%s runs per target):\n%s' "$runs" "$summary"
exit "$status"
