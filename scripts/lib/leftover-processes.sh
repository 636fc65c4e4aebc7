#!/bin/bash
# The end of the test command: fails when a process that the tests started is
# still running (a server, Xvfb, wineserver and the Wine programs, a box),
# since such a process holds ports, files and the caller's descriptors. A
# process counts as started by the tests when its environment carries the
# run's mark (ZSR_TEST_RUN=MARK, which scripts/test.sh exports, so every
# program it starts inherits it; Wine's processes make sessions of their own,
# so a session would not find them), or when its working folder is inside
# the checkout's build folder (a program that cleared its environment). Each
# is listed, and those with the mark are ended, by their process id, so that
# the caller is not held; run the test command alone in its checkout, or a
# build of your own there counts too. Processes get a few seconds to end
# first: wineserver lingers briefly after its last client.
#   leftover-processes.sh CHECKOUT MARK
set -u
checkout=$1
mark=$2

# The programs this script runs must not carry the mark themselves.
unset ZSR_TEST_RUN
# This script and the processes that run it are not leftovers.
ours=" $$ "
process=$$
while [ "$process" -gt 1 ]; do
  process=$(awk '{ print $4 }' "/proc/$process/stat" 2>/dev/null) || break
  ours+="$process "
done

# Sets `found` to the leftovers' process ids. No pipeline, and no command
# substitution around the loop: a subshell of this script would carry the
# mark and be found while it runs.
find_leftovers() {
  local paths path pid state
  paths=$(
    find /proc -mindepth 2 -maxdepth 2 -name cwd \( -lname "$checkout/build" -o -lname "$checkout/build/*" \) 2>/dev/null
    grep -lzxF "ZSR_TEST_RUN=$mark" /proc/[0-9]*/environ 2>/dev/null
  )
  found=" "
  for path in $paths; do
    pid=${path#/proc/}
    pid=${pid%%/*}
    [[ $ours$found == *" $pid "* ]] && continue
    read -r _ _ state _ 2>/dev/null <"/proc/$pid/stat" || continue
    [ "$state" = Z ] || found+="$pid "  # a zombie has ended, it is only not yet reaped
  done
}

for _ in $(seq 30); do
  find_leftovers
  [ "$found" = " " ] && exit 0
  sleep 0.5
done
echo "Processes started by the tests are still running:" >&2
for pid in $found; do
  echo "  $pid (in $(readlink "/proc/$pid/cwd" 2>/dev/null)): $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)" >&2
done
for pid in $found; do
  grep -qzxF "ZSR_TEST_RUN=$mark" "/proc/$pid/environ" 2>/dev/null && kill -KILL "$pid" 2>/dev/null
done
exit 1
