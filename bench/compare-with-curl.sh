# Timing our client against curl, sourced by the client benchmarks. Expects
# $work (a scratch folder) and $rounds; `best` appends to the array `ratios`
# and keeps the largest peak in $worst_peak.

# Runs a command; prints "<seconds> <peak KiB>" of that process.
measure() {
  local start end
  start=$(date +%s%N)
  /usr/bin/time -f '%M' -o "$work/rss" "$@" >/dev/null 2>"$work/stderr" || { cat "$work/stderr" >&2; return 1; }
  end=$(date +%s%N)
  echo "$(( (end - start) / 1000 )) $(cat "$work/rss")"
}

# best <name> <ours command...> -- <curl command...>: sets best_ours, best_curl (µs) and peak_ours (KiB).
best() {
  local name=$1; shift
  local ours=() curl=()
  while [ "$1" != "--" ]; do ours+=("$1"); shift; done; shift
  curl=("$@")
  best_ours=0 best_curl=0 peak_ours=0
  for _ in $(seq "$rounds"); do
    read -r t m < <(measure "${ours[@]}")
    { [ "$best_ours" = 0 ] || [ "$t" -lt "$best_ours" ]; } && best_ours=$t
    [ "$m" -gt "$peak_ours" ] && peak_ours=$m
    rm -f "$work/ours.bin"
    read -r t _ < <(measure "${curl[@]}")
    { [ "$best_curl" = 0 ] || [ "$t" -lt "$best_curl" ]; } && best_curl=$t
    rm -f "$work/curl.bin"
  done
  awk -v n="$name" -v o="$best_ours" -v c="$best_curl" -v m="$peak_ours" 'BEGIN {
    printf "%-36s ours %8.3f s   curl %8.3f s   ratio ours/curl %5.2f   our peak memory %5.1f MiB\n",
      n, o / 1e6, c / 1e6, c / o, m / 1024 }'
  worst_peak=$(( peak_ours > ${worst_peak:-0} ? peak_ours : ${worst_peak:-0} ))
  ratios+=("$(awk -v o="$best_ours" -v c="$best_curl" 'BEGIN { printf "%.2f", c / o }')")
}

