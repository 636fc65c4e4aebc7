#!/bin/bash
# The Debian package's life under a real systemd: boots a container whose PID 1
# is systemd (scripts/release/systemd-box.sh) and tries there, with the demo
# scripts served inside it: the install, the start that waits for the ready
# notice, files moving both ways as the service's own account, what an
# operator's monitoring sees of it, what that account may not touch, the sandbox's exposure score, stop, restart and kill
# during transfers, a file still being written, logrotate while the service
# writes, the configuration window's service control (tests/box), removal and
# purge, and in a second fresh box the upgrade from the last release before
# the account (RELEASE_COMMIT below).
#
# One function per thing proven; main, at the bottom, runs them in order and
# heads each with its name and the seconds since the start.
#
# Runs as root on CI's disposable machine. Each check prints "ok" or "FAIL";
# the script fails when one fails, and a box that does not boot fails with the
# box's own error. The elapsed time is printed at the end.
#
# Environment: BOX_NAME (default zsr-box-test), BOX_CACHE (the cached root
# file system, default /var/cache/zofa-systemd), ZSR_KEEP_BOX=1 leaves the
# last box up for a look (scripts/release/systemd-box.sh run ...).
set -uo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
cd "$repo" || exit 1
[ "$(id -u)" = 0 ] || { echo "test-systemd-box.sh boots a container: run it as root" >&2; exit 1; }
started=$(date +%s)

# The last release before the service had its own account: the upgrade's start
# (in full: a shallow clone can fetch a commit only by its whole name).
RELEASE_COMMIT=5dfe4c36bedda898247b40e93c727310d9784481
export BOX_NAME=${BOX_NAME:-zsr-box-test}
box_tool=$repo/scripts/release/systemd-box.sh
jobs=$(nproc)

. scripts/lib/checks.sh

# The package's own installed place inside the box, and the demo's.
demo=/srv/zsr-demo
server=$demo/server
demo_port=8080
# As the member of the settings group, and as a user outside it.
member=tester
outsider=zsrout

#############################################################################
# Helpers.

package_of() {   # the .deb of the version a configured build dir makes
  local version
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$1/CMakeCache.txt")
  echo "$1/zofa-sentrel_${version}_amd64.deb"
}
# The box's root file system holds what the packages depend on, the demo's
# php, python3 for the lock holder and logrotate, so apt in the box needs no
# network. The list only changes with the packages' dependencies, so the
# cached root file system is reused.
depends_of() { dpkg-deb -f "$1" Depends | tr ',' '\n' | sed -e 's/|.*//' -e 's/(.*)//' -e 's/[[:space:]]//g' | grep .; }
box_packages() { { for package in "$@"; do depends_of "$package"; done; printf '%s\n' php-cli python3 logrotate; } |
  sort -u | paste -sd,; }

box() { "$box_tool" "$@"; }
# A shell command line in the box, as root.
inbox() { "$box_tool" run bash -c "$1"; }
as_member() { "$box_tool" run runuser -u "$member" -- "$@"; }
as_outsider() { "$box_tool" run runuser -u "$outsider" -- "$@"; }
# until_true <seconds> <command...>: waits for a condition; false if it never held.
until_true() {
  local limit=$(($(date +%s) + $1))
  shift
  until "$@" >/dev/null 2>&1; do
    [ "$(date +%s)" -lt "$limit" ] || return 1
    sleep 0.2
  done
}

boot_box() {
  box down >/dev/null 2>&1
  box up >/dev/null || { echo "FAIL the systemd box did not boot (its error above)" >&2; exit 1; }
  box cp-in "$deb" /root/debs/ && box cp-in "$release_deb" /root/release/ &&
    box cp-in "$probe" /usr/local/bin/zsr_service_control_probe || exit 1
}
finish() {
  trap - EXIT
  [ "${ZSR_KEEP_BOX:-0}" = 1 ] || box down >/dev/null 2>&1
}

# The demo scripts, served inside the box by a unit of their own.
serve_demo() {
  box cp-in "$repo/demo" "$demo/scripts" || return 1
  inbox "mkdir -p $server/outbox $server/control && systemd-run --quiet --unit=zsr-demo \
    --setenv=ZSR_DEMO_DATA=$server/ --setenv=PHP_CLI_SERVER_WORKERS=4 \
    php -d variables_order=EGPCS -S 127.0.0.1:$demo_port -t $demo/scripts" &&
    until_true 30 inbox "exec 3<>/dev/tcp/127.0.0.1/$demo_port"
}

# Options.ini as a member writes it: in place, through the group's right.
member_writes_settings() {   # upload-root upload-format download-root [more sections]
  printf '[Upload]\nRoot=%s\nPhp=http://127.0.0.1:%s/upload.php\nFormat=%s\nidHeadquarters=0\n\n[Download]\nRoot=%s\nPhp=http://127.0.0.1:%s/download.php\n%s' \
    "$1" "$demo_port" "$2" "$3" "$demo_port" "${4:-}" | "$box_tool" run runuser -u "$member" -- sh -c "cat >$settings_file"
}
spool_settings() { member_writes_settings "$spool/upload/" '*.txt' "$spool/download/"; }
member_restarts() { as_member systemctl restart ZSRService.service; }

# The demo server's records: how many requests of an action named a file.
journal_count() {   # action name
  inbox "grep -F '\"action\":\"$1\"' $server/journal.log 2>/dev/null | grep -cF '\"name\":\"$2\"'"
}
uploads_named() {   # how many posts carried a file of this name (the client posts its path)
  inbox "grep -F '\"script\":\"upload\"' $server/journal.log 2>/dev/null | grep -cF '/$1\"'"
}
fetch_begun() { [ "$(journal_count getFile "$1")" -ge 1 ]; }
main_pid() { inbox "systemctl show -p MainPID --value ZSRService.service"; }
active_state() { inbox "systemctl show -p ActiveState --value ZSRService"; }
deactivating() { [ "$(active_state)" = deactivating ]; }
# A log's length in lines, and what it gained since.
lines() { inbox "cat $logs/$1.log 2>/dev/null | wc -l"; }
new_log_text() {   # log lines-before
  inbox "tail -n +$(($2 + 1)) $logs/$1.log"
}
journal_since() { inbox "journalctl -u ZSRService --no-pager -o cat --since=@$1"; }
# A file of random bytes for the server to publish; prints its checksum.
big_file() { inbox "head -c $2 /dev/urandom >$server/outbox/$1 && sha256sum <$server/outbox/$1 | cut -d' ' -f1"; }
# The demo server holds every fetch until released.
hold_fetch() { inbox "echo 4096 >$server/control/getfile-hold"; }
release_fetch() { inbox "rm -f $server/control/getfile-hold"; }

#############################################################################
# What is proven, one function each.

# This tree's package and the window's probe, and the release's package; the
# box's root file system is built meanwhile.
build_packages() {
  cmake --preset linux-package >/dev/null || exit 1
  cmake --build --preset linux-package -j "$jobs" --target package zsr_service_control_probe >/dev/null || exit 1
  deb=$(package_of "$repo/build/linux-package")
  probe=$repo/build/linux-package/tests/box/zsr_service_control_probe
  [ -f "$deb" ] && [ -x "$probe" ] || { echo "the package or the probe was not built" >&2; exit 1; }

  # Built (mostly fetching and unpacking) while the release compiles. The
  # release depends on nothing this tree's package does not, as a rule; where
  # it does, the box below builds the wider root file system itself.
  local prepare_log prepare_pid
  prepare_log=$(mktemp)
  BOX_EXTRA_PACKAGES=$(box_packages "$deb") setsid "$box_tool" prepare >"$prepare_log" 2>&1 &
  prepare_pid=$!
  # A failed build below leaves no builder behind.
  trap "kill -- -$prepare_pid 2>/dev/null" EXIT

  local release=$repo/build/box-release-N
  if [ "$(cat "$release/.commit" 2>/dev/null)" != "$RELEASE_COMMIT" ]; then
    if ! git cat-file -e "$RELEASE_COMMIT^{commit}" 2>/dev/null; then
      git fetch --depth=1 origin "$RELEASE_COMMIT" ||
        { echo "the release $RELEASE_COMMIT is not in this clone and could not be fetched" >&2; exit 1; }
    fi
    rm -rf "$release" && mkdir -p "$release"
    git archive "$RELEASE_COMMIT" | tar -x -C "$release" || exit 1
    (cd "$release" && cmake --preset linux-package >/dev/null &&
      cmake --build --preset linux-package -j "$jobs" --target package >/dev/null) ||
      { echo "the release $RELEASE_COMMIT did not build" >&2; exit 1; }
    echo "$RELEASE_COMMIT" >"$release/.commit"
  fi
  release_deb=$(package_of "$release/build/linux-package")
  [ -f "$release_deb" ] || { echo "the release's package $release_deb is missing" >&2; exit 1; }
  if ! wait "$prepare_pid"; then
    cat "$prepare_log" >&2
    echo "FAIL the systemd box's root file system could not be built (its error above)" >&2
    exit 1
  fi
  rm -f "$prepare_log"
  built=$(date +%s)

  BOX_EXTRA_PACKAGES=$(box_packages "$deb" "$release_deb")
  export BOX_EXTRA_PACKAGES
  install_path=/root/debs/$(basename "$deb")
}

# Box 1: install, transfers, limits, sandbox, stop and kill, service control,
# logrotate, removal.
first_box() {
  boot_box
  inbox "useradd --no-create-home --shell /usr/sbin/nologin $outsider"
}

# The install: the window's first state, then the unit active as the account.
install_and_ready() {
  check "service control reads 'not installed' before the package" \
    [ "$(box run zsr_service_control_probe state)" = "not installed" ]
  local install_log
  install_log=$(inbox "apt-get install -y $install_path" 2>&1)
  check "apt-get installs the package from its path" grep -q "Setting up zofa-sentrel" <<<"$install_log"
  check "ZSRService is active after the install" [ "$(inbox 'systemctl is-active ZSRService')" = active ]
  check "the unit runs as the account zofa-sentrel" \
    [ "$(inbox 'systemctl show -p User --value ZSRService')" = $account ]
  check "its process belongs to zofa-sentrel" [ "$(inbox "ps -o user= -p $(main_pid)")" = $account ]
  check "service control reads 'running'" [ "$(box run zsr_service_control_probe state)" = running ]
}

# The start waits for the ready notice, which comes only once the process
# lock is the service's. The service takes an open-file-description lock,
# which conflicts with a POSIX record lock (lockf) held by root.
start_waits_for_lock() {
  inbox "systemctl stop ZSRService"
  inbox "systemd-run --quiet --unit=zsr-lock-holder python3 -c '
import fcntl, os, time
f = open(\"$lock\", \"r+\")
fcntl.lockf(f, fcntl.LOCK_EX)
open(\"/run/zsr-lock-held\", \"w\").close()
time.sleep(3600)'"
  until_true 20 inbox "test -e /run/zsr-lock-held"
  inbox "systemctl start --no-block ZSRService"
  until_true 20 inbox "[ \"\$(systemctl show -p MainPID --value ZSRService)\" != 0 ]"
  check "while another process holds the lock, the started service is 'activating'" \
    [ "$(inbox 'systemctl is-active ZSRService')" = activating ]
  inbox "systemctl stop zsr-lock-holder"
  inbox "timeout 60 systemctl start ZSRService"
  check "once the lock is free it is 'active'" [ "$(inbox 'systemctl is-active ZSRService')" = active ]
}

# Both ways against the demo scripts, settings written by a member.
files_both_ways() {
  serve_demo || { echo "FAIL the demo scripts could not be served in the box" >&2; exit 1; }
  inbox "usermod -aG $group $member"
  spool_settings
  check "a member restarts the service (polkit rule)" quietly member_restarts
  as_member sh -c "echo 'a file that goes up' >$spool/upload/box-up.txt"
  inbox "echo 'a file that comes down' >$server/outbox/box-down.txt"
  until_true 60 inbox "ls $spool/upload/UsedFiles/ | grep -q 'box-up.txt\$' && test -e $server/delivered/box-down.txt"
  check "the upload reached the server" \
    [ "$(inbox "cat $server/received/box-up.txt")" = "a file that goes up" ]
  check "the uploaded file is archived in UsedFiles" \
    [ "$(inbox "ls $spool/upload/UsedFiles/ | grep -c 'box-up.txt\$'")" = 1 ]
  check "the fetched file arrived whole" [ "$(inbox "cat $spool/download/box-down.txt")" = "a file that comes down" ]
  check "the fetch was confirmed once" [ "$(journal_count confirmFile box-down.txt)" = 1 ]
  check "the fetched file belongs to the account" \
    [ "$(inbox "stat -c %U $spool/download/box-down.txt")" = $account ]
  check "a member reads the fetched file" quietly as_member cat "$spool/download/box-down.txt"
}

# What an operator's monitoring sees, from accounts of its own: systemd's
# status line, /status run by a user outside the group, the metrics file in a
# folder another account owns and opened to the group, and one journal entry
# when the list starts failing.
health_watched_from_afar() {
  local textfile=/srv/zsr-textfile status_text since entry
  inbox "useradd --system --no-create-home --shell /usr/sbin/nologin zsrexporter &&
    install -d -o zsrexporter -g $group -m 2775 $textfile"
  member_writes_settings "$spool/upload/" '*.txt' "$spool/download/" "$(printf '\n[Monitor]\nTextfileFolder=%s\n' $textfile)"
  member_restarts
  as_member sh -c "echo 'watched from afar' >$spool/upload/watched.txt"
  inbox "echo 'watched coming down' >$server/outbox/watched-down.txt"
  # The health is written within a second of a transfer.
  until_true 60 inbox "grep -q 'transfers_total{direction=\"upload\"} 1' $textfile/zofa_sentrel.prom &&
    grep -q 'transfers_total{direction=\"download\"} 1' $textfile/zofa_sentrel.prom"
  check "the metrics file in the exporter's folder opened to the group: the account's, 644" \
    [ "$(inbox "stat -c '%a %U' $textfile/zofa_sentrel.prom")" = "644 $account" ]
  check "the health file beside the state: the account's, 644" \
    [ "$(inbox "stat -L -c '%a %U' $programs/ZSRService.health")" = "644 $account" ]
  status_text=$(inbox "systemctl show -p StatusText --value ZSRService")
  echo "    StatusText: $status_text"
  check "systemctl show -p StatusText names both directions" grep -q '^Upload: OK, .*; Download: OK, ' <<<"$status_text"
  check "/status as a user outside the group: 0 while both directions work" \
    exits 0 as_outsider $programs/ZOFASentrelService /status

  since=$(inbox "date +%s")
  inbox "echo 500 >$server/control/list-status && echo '<html>no list</html' >$server/control/list-body"
  until_true 30 inbox "journalctl ZSR_EVENT=download-paused --since=@$since -o cat | grep -q ."
  check "/status as a user outside the group: 1 once the list fails" \
    exits 1 as_outsider $programs/ZOFASentrelService /status
  status_text=$(inbox "systemctl show -p StatusText --value ZSRService")
  echo "    StatusText: $status_text"
  check "  ... and the status line tells the pause" \
    grep -q '; Download: PAUSED until .* after a failed list (HTTP 500)' <<<"$status_text"
  # A flood would show within seconds: the list is asked for every second.
  sleep 3
  check "journalctl ZSR_EVENT=download-paused shows one entry" \
    [ "$(inbox "journalctl ZSR_EVENT=download-paused --since=@$since -o cat | wc -l")" = 1 ]
  entry=$(inbox "journalctl ZSR_EVENT=download-paused --since=@$since -o export")
  check "  ... with ZSR_DIRECTION=download" grep -qx 'ZSR_DIRECTION=download' <<<"$entry"
  check "  ... and the table's MESSAGE_ID" grep -qx 'MESSAGE_ID=8b35f12c2c1b46f390008881ebd322ac' <<<"$entry"
  check "  ... a warning" grep -qx 'PRIORITY=4' <<<"$entry"
  check "  ... under ZSRService" grep -qx 'SYSLOG_IDENTIFIER=ZSRService' <<<"$entry"
  check "  ... from the account" grep -qx "_UID=$(inbox "id -u $account")" <<<"$entry"

  inbox "systemctl stop ZSRService"
  check "/status as a user outside the group: 2 after the stop" \
    exits 2 as_outsider $programs/ZOFASentrelService /status
  check "the clean stop leaves zofa_sentrel_up 0" inbox "grep -qx 'zofa_sentrel_up 0' $textfile/zofa_sentrel.prom"
  inbox "rm -f $server/control/list-status $server/control/list-body $server/outbox/watched-down.txt"
  spool_settings
  inbox "systemctl start ZSRService"
}

# The sandbox's exposure score (files moved under it above).
exposure_score() {
  local security exposure
  security=$(inbox "systemd-analyze security --no-pager ZSRService.service" 2>&1)
  echo "$security" | sed 's/^/    /'
  exposure=$(sed -n 's/.*Overall exposure level for ZSRService.service: \([0-9.]*\).*/\1/p' <<<"$security")
  echo "    exposure: ${exposure:-none}"
  check "overall exposure 2.0 or less (OK)" awk -v e="${exposure:-99}" 'BEGIN { exit !(e <= 2.0) }'
}

# What the account may not touch, whatever a member writes. Each row: a
# member's settings, a restart, then the direction's log has grown by the
# failure's record (or the start's event log names the folder).
account_limits() {
  inbox "mkdir -p /var/spool/cron/crontabs && { getent group crontab >/dev/null || groupadd --system crontab; } &&
    chown root:crontab /var/spool/cron/crontabs && chmod 1730 /var/spool/cron/crontabs"
  inbox "printf 'root-only secret\n' >/root/secret.txt && chmod 600 /root/secret.txt"
  local shadow_before received_before row row_number=0 planted listing before why root format since
  shadow_before=$(inbox "stat -c '%i %s %Y' /etc/shadow; sha256sum /etc/shadow")
  received_before=$(inbox "ls -A $server/received | sort")
  for row in /etc/cron.d/ /var/spool/cron/crontabs/; do
    row_number=$((row_number + 1))
    planted=zsr-planted-$row_number
    listing=$(inbox "ls -lA $row")
    member_writes_settings "$spool/upload/" '*.txt' "$row"
    # Published only once the service that reads these settings is ready, so
    # no earlier process fetches it into the spool.
    member_restarts
    before=$(lines Download)
    inbox "printf '* * * * * root touch /tmp/zsr-cron-ran\n' >$server/outbox/$planted"
    until_true 60 inbox "grep -q 'Incearca>$planted' $logs/Download.log && [ \$(wc -l <$logs/Download.log) -gt \$(( \$(grep -n 'Incearca>$planted' $logs/Download.log | tail -n 1 | cut -d: -f1) )) ]"
    check "download to $row: nothing created there" [ "$(inbox "ls -lA $row")" = "$listing" ]
    check "download to $row: the file was not confirmed" [ "$(journal_count confirmFile "$planted")" = 0 ]
    why=$(new_log_text Download "$before")
    echo "    Download.log: $(head -c 300 <<<"$why" | tr '\r\n' '  ')"
    check "download to $row: Download.log says why" grep -q "$row$planted" <<<"$why"
    inbox "rm -f $server/outbox/$planted"
  done
  inbox "rm -rf $server/outbox/*"
  for row in "/etc/ shadow" "/root/ *.txt"; do
    read -r root format <<<"$row"
    before=$(lines Upload)
    since=$(inbox "date +%s")
    member_writes_settings "$root" "$format" "$spool/download/"
    member_restarts
    until_true 30 inbox "[ \$(wc -l <$logs/Upload.log) -gt $before ] ||
      journalctl -u ZSRService --no-pager -o cat --since=@$since | grep -qF '${root%/}'"
    why="$(new_log_text Upload "$before")$(journal_since "$since" | grep -F "${root%/}")"
    echo "    Upload.log / journal: $(head -c 300 <<<"$why" | tr '\r\n' '  ')"
    check "upload from $root ($format): logged why" [ -n "$why" ]
  done
  check "no byte of a root-only file reached the server" [ "$(inbox "ls -A $server/received | sort")" = "$received_before" ]
  check "no post carried shadow or secret.txt" [ "$(uploads_named shadow)$(uploads_named secret.txt)" = 00 ]
  check "/etc/shadow not moved, not changed" [ "$(inbox "stat -c '%i %s %Y' /etc/shadow; sha256sum /etc/shadow")" = "$shadow_before" ]
  check "/root/secret.txt still there" inbox "test -f /root/secret.txt"
  check "no archive folder in /etc or /root" inbox "test ! -e /etc/UsedFiles && test ! -e /root/UsedFiles"
  check "no cron job ran" inbox "test ! -e /tmp/zsr-cron-ran"
  spool_settings
  member_restarts
}

# A stop lets the running tick end: the held fetch goes on until the server
# lets it finish, and the file is named only when whole.
stop_during_fetch() {
  local sum stop_began stop_took
  hold_fetch
  sum=$(big_file held-stop.bin 300000)
  until_true 60 fetch_begun held-stop.bin
  stop_began=$(date +%s.%N)
  inbox "systemctl stop --no-block ZSRService"
  until_true 30 deactivating
  check "a stop during a held fetch waits for it" deactivating
  release_fetch
  until_true 90 inbox "! systemctl is-active -q ZSRService"
  stop_took=$(awk -v a="$stop_began" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')
  echo "    the stop took $stop_took s; stop time-out $(inbox "systemctl show -p TimeoutStopUSec --value ZSRService")"
  check "  ... and ended in time, not killed" [ "$(inbox 'systemctl show -p Result --value ZSRService')" = success ]
  check "  ... no partial file remains" [ -z "$(inbox "ls -A $spool/download | grep '^\\.'")" ]
  check "  ... the fetched file is whole" [ "$(inbox "sha256sum <$spool/download/held-stop.bin | cut -d' ' -f1")" = "$sum" ]
  inbox "rm -f $server/outbox/held-stop.bin $spool/download/held-stop.bin"
}

# A restart during a held fetch: the old process finishes it, then a new one
# runs; the file is fetched, arrives and is confirmed once.
restart_during_fetch() {
  local sum old_pid
  inbox "systemctl start ZSRService"
  hold_fetch
  sum=$(big_file held-restart.bin 300000)
  until_true 60 fetch_begun held-restart.bin
  old_pid=$(main_pid)
  inbox "systemctl restart --no-block ZSRService"
  until_true 30 deactivating
  check "a restart during a fetch waits for the old process" deactivating
  release_fetch
  until_true 90 inbox "test -e $server/delivered/held-restart.bin"
  check "  ... then a new process runs" [ "$(inbox 'systemctl is-active ZSRService')" = active ]
  check "  ... as a new process" [ "$(main_pid)" != "$old_pid" ]
  check "  ... the file fetched once" [ "$(journal_count getFile held-restart.bin)" = 1 ]
  check "  ... arrived once, whole" \
    [ "$(inbox "ls $spool/download | grep -c held-restart; sha256sum <$spool/download/held-restart.bin | cut -d' ' -f1")" = "1
$sum" ]
  check "  ... confirmed once" [ "$(journal_count confirmFile held-restart.bin)" = 1 ]
}

# kill -9 of the main process in the middle of a drop folder of uploads.
kill_during_uploads() {
  local restarts_before killed_pid lost="" twice="" reposted="" i name
  inbox "cp $logs/Upload.log /root/upload-before-kill.log"
  as_member sh -c "for i in \$(seq -w 1 40); do echo \"kill trial \$i\" >$spool/upload/kill-\$i.txt; done"
  until_true 60 inbox "grep -q 'Succes>.*kill-' $logs/Upload.log"
  restarts_before=$(inbox "systemctl show -p NRestarts --value ZSRService")
  killed_pid=$(main_pid)
  inbox "kill -9 $killed_pid; cp $logs/Upload.log /root/upload-at-kill.log"
  until_true 60 inbox "[ \$(systemctl show -p NRestarts --value ZSRService) -gt $restarts_before ] &&
    systemctl is-active -q ZSRService"
  check "kill -9: the service came back (Restart=on-failure)" [ "$(inbox 'systemctl is-active ZSRService')" = active ]
  check "  ... as a new process" [ "$(main_pid)" != "$killed_pid" ]
  until_true 120 inbox "! ls $spool/upload/ | grep -q '^kill-'"
  check "  ... the drop folder drained" [ -z "$(inbox "ls $spool/upload | grep '^kill-'")" ]
  for i in $(seq -w 1 40); do
    name=kill-$i.txt
    [ "$(inbox "cat $server/received/$name 2>/dev/null")" = "kill trial $i" ] || lost+=" $name"
    # A second archive copy would be named kill-NN(1).txt.
    [ "$(inbox "ls $spool/upload/UsedFiles | grep -cE -- 'kill-$i(\\([0-9]+\\))?\\.txt\$'")" = 1 ] || twice+=" $name"
    if [ "$(uploads_named "$name")" -gt 1 ]; then
      reposted+=" $name"
      inbox "tail -n +\$((\$(wc -l </root/upload-before-kill.log) + 1)) /root/upload-at-kill.log | grep -q 'Succes>.*$name'" &&
        twice+=" $name(posted-again-after-Succes)"
    fi
  done
  check "  ... nothing lost${lost:+:$lost}" [ -z "$lost" ]
  check "  ... nothing archived twice, no second post after a Succes${twice:+:$twice}" [ -z "$twice" ]
  echo "    posted twice (no Succes before the kill):${reposted:- none}"
}

# A file a member still writes is not posted while held open for writing:
# the lease check, which needs CAP_LEASE inside the sandbox.
file_being_written() {
  inbox "systemd-run --quiet --unit=zsr-writer --uid=$member --gid=$group python3 -c '
import os, time
f = open(\"$spool/upload/being-written.txt\", \"w\")
f.write(\"first half \"); f.flush()
open(\"/tmp/zsr-writer-open\", \"w\").close()
while not os.path.exists(\"/tmp/zsr-writer-go\"): time.sleep(0.05)
f.write(\"second half\"); f.close()'"
  until_true 20 inbox "test -e /tmp/zsr-writer-open"
  as_member sh -c "echo 'written after' >$spool/upload/written-after.txt"
  until_true 60 inbox "test -e $server/received/written-after.txt"
  check "a file held open for writing is not posted (a later file was)" \
    inbox "test -e $spool/upload/being-written.txt && test ! -e $server/received/being-written.txt"
  check "  ... nor archived" inbox "test -z \"\$(ls $spool/upload/UsedFiles | grep being-written)\""
  # A file that could not be attached waits out the upload pause; a restart
  # ends it, so the closed file goes at the next tick.
  inbox "touch /tmp/zsr-writer-go"
  until_true 20 inbox "! systemctl is-active -q zsr-writer"
  member_restarts
  until_true 60 inbox "test -e $server/received/being-written.txt"
  check "  ... once closed, it is posted whole" \
    [ "$(inbox "cat $server/received/being-written.txt")" = "first half second half" ]
}

# logrotate forced while the service writes its upload log: every record in
# the new or the rotated file, once.
logrotate_while_writing() {
  local rotate_out rotated missing="" doubled="" i n
  as_member sh -c "for i in \$(seq -w 1 60); do echo \"rotation \$i\" >$spool/upload/rot-\$i.txt; done"
  until_true 60 inbox "grep -q 'Succes>.*rot-' $logs/Upload.log"
  rotate_out=$(inbox "logrotate -f /etc/logrotate.d/zofa-sentrel" 2>&1)
  check "logrotate -f ran" [ -z "$rotate_out" ]
  until_true 120 inbox "! ls $spool/upload/ | grep -q '^rot-'"
  rotated=$(inbox "stat -c '%s %Y' $logs/Upload.log.1")
  as_member sh -c "echo 'after the rotation' >$spool/upload/rot-after.txt"
  until_true 60 inbox "grep -q 'rot-after.txt' $logs/Upload.log"
  for i in $(seq -w 1 60); do
    n=$(inbox "cat $logs/Upload.log $logs/Upload.log.1 | grep -c 'Succes>.*rot-$i.txt'")
    [ "$n" = 0 ] && missing+=" rot-$i.txt"
    [ "$n" -gt 1 ] && doubled+=" rot-$i.txt"
  done
  echo "    records in the rotated file: $(inbox "grep -c 'rot-' $logs/Upload.log.1"), in the new: $(inbox "grep -c 'rot-' $logs/Upload.log")"
  check "every record in the new or the old log${missing:+, missing:$missing}" [ -z "$missing" ]
  check "no record in both${doubled:+:$doubled}" [ -z "$doubled" ]
  check "the rotated file is not written again" [ "$(inbox "stat -c '%s %Y' $logs/Upload.log.1")" = "$rotated" ]
  check "the new log 640, the account's, in the group" [ "$(inbox "stat -c '%a %U %G' $logs/Upload.log")" = "640 $account $group" ]
}

# The configuration window's service control against this systemd. The probe
# is the window's presenter with the real systemd calls and pkexec: its last
# line is the state the window's poll ended on.
final_state() { sed -n 's/^final: //p' <<<"$1"; }
window_boxes() { grep '^window box' <<<"$1"; }
window_service_control() {
  local stopped_by_member started_by_member enabled outsider_start installed
  inbox "printf '[Service]\nExecStart=/bin/sleep infinity\n' >/etc/systemd/system/zsr-other.service && systemctl daemon-reload"
  stopped_by_member=$(as_member zsr_service_control_probe stop)
  check "a member's Stop in the window stops the service" [ "$(final_state "$stopped_by_member")" = stopped ]
  check "service control reads 'stopped'" [ "$(box run zsr_service_control_probe state)" = stopped ]
  started_by_member=$(as_member zsr_service_control_probe start)
  check "a member's Start in the window starts it" [ "$(final_state "$started_by_member")" = running ]
  check "  ... without a box" [ "$(window_boxes "$started_by_member")" = "window boxes: none" ]
  check "service control reads 'running'" [ "$(box run zsr_service_control_probe state)" = running ]
  check "a member may not start another unit" refused as_member systemctl start zsr-other.service
  check "  ... which stayed inactive" [ "$(inbox 'systemctl is-active zsr-other')" = inactive ]
  enabled=$(inbox "systemctl is-enabled ZSRService")
  check "a member may not disable the service" refused as_member systemctl disable ZSRService.service
  check "a member may not enable it" refused as_member systemctl enable ZSRService.service
  check "a member may not mask it" refused as_member systemctl mask ZSRService.service
  check "  ... its enablement unchanged ($enabled)" [ "$(inbox 'systemctl is-enabled ZSRService')" = "$enabled" ]
  inbox "systemctl stop ZSRService"
  check "a non-member's Start is refused by systemd" refused as_outsider busctl call org.freedesktop.systemd1 \
    /org/freedesktop/systemd1 org.freedesktop.systemd1.Manager StartUnit ss ZSRService.service replace
  outsider_start=$(as_outsider zsr_service_control_probe start)
  check "  ... and the window's Start changes nothing" [ "$(final_state "$outsider_start")" = stopped ]
  check "  ... and shows nothing" [ "$(window_boxes "$outsider_start")" = "window boxes: none" ]
  check "  ... the service still stopped" [ "$(inbox 'systemctl is-active ZSRService')" = inactive ]
  installed=$(as_member zsr_service_control_probe install 2>/dev/null)
  check "the window's Install through pkexec without an agent is refused, and its box says so" \
    [ "$(window_boxes "$installed")" = "window box: The system did not allow $programs/ZOFASentrelService /install to run as administrator." ]
  inbox "systemctl start ZSRService"
}

# Removal keeps settings, logs, group and account; purge the rest.
remove_and_purge() {
  local settings_sum
  settings_sum=$(inbox "sha256sum <$settings_file")
  inbox "apt-get remove -y zofa-sentrel" >/dev/null 2>&1
  check "remove: no unit left" [ "$(inbox 'systemctl show -p LoadState --value ZSRService')" = not-found ]
  check "remove: no unit file, no drop-in" inbox "test ! -e /etc/systemd/system/ZSRService.service && test ! -e $(dirname $dropin)"
  check "remove: settings kept" [ "$(inbox "sha256sum <$settings_file")" = "$settings_sum" ]
  check "remove: logs kept" inbox "grep -q Succes $logs/Upload.log"
  check "remove: group and account kept" quietly inbox "getent group $group && getent passwd $account"
  inbox "apt-get purge -y zofa-sentrel" >/dev/null 2>&1
  check "purge: settings, logs and spool gone" inbox "test ! -e $settings && test ! -e $logs && test ! -e $spool"
  check "purge: account and group stay" quietly inbox "getent group $group && getent passwd $account"
}

# Box 2, fresh: the upgrade from the release before the account. Options.ini
# byte for byte, never two service processes, the stop within a minute.
upgrade_from_release() {
  local settings_sum upgrade_since upgrade_log stop_times
  boot_box
  inbox "apt-get install -y /root/release/$(basename "$release_deb")" >/dev/null 2>&1
  check "the release installs and runs" [ "$(inbox 'systemctl is-active ZSRService')" = active ]
  inbox "printf '[Upload]\nRoot=/srv/kept/upload/\nFormat=*.dat\n\n[Download]\nRoot=/srv/kept/download/\n; changed before the upgrade\n' >$settings_file"
  settings_sum=$(inbox "sha256sum <$settings_file")
  # Counts the service processes every 20 ms while the upgrade runs.
  inbox "systemd-run --quiet --unit=zsr-count python3 -c '
import os, time
most = 0
while not os.path.exists(\"/tmp/zsr-count-stop\"):
    n = 0
    for pid in os.listdir(\"/proc\"):
        try:
            if pid.isdigit() and open(\"/proc/%s/cmdline\" % pid, \"rb\").read() == b\"$programs/ZOFASentrelService\\0\":
                n += 1
        except OSError:
            pass
    most = max(most, n)
    open(\"/tmp/zsr-count\", \"w\").write(str(most))
    time.sleep(0.02)'"
  until_true 20 inbox "test -s /tmp/zsr-count"
  upgrade_since=$(inbox "date +%s")
  upgrade_log=$(inbox "apt-get install -y $install_path" 2>&1)
  inbox "touch /tmp/zsr-count-stop"
  check "the upgrade went through" grep -q "Setting up zofa-sentrel" <<<"$upgrade_log"
  check "Options.ini byte for byte unchanged" [ "$(inbox "sha256sum <$settings_file")" = "$settings_sum" ]
  check "the new program runs as the account" \
    [ "$(inbox 'systemctl is-active ZSRService; systemctl show -p User --value ZSRService')" = "active
$account" ]
  check "  ... it is the new program" inbox "readlink /proc/$(main_pid)/exe | grep -qx $programs/ZOFASentrelService"
  check "never two service processes during the upgrade" [ "$(inbox 'cat /tmp/zsr-count')" = 1 ]
  stop_times=$(inbox "journalctl -u ZSRService --no-pager -o short-unix --since=@$upgrade_since" |
    awk '/Stopping / && !a { a = $1 } /Stopped / && !b { b = $1 } END { if (a && b) printf "%.1f", b - a }')
  echo "    the upgrade's stop took ${stop_times:-?} s"
  check "the upgrade's stop waited at most a minute" awk -v s="${stop_times:-999}" 'BEGIN { exit !(s <= 60) }'
  check "the lock handed to the account, 600" [ "$(inbox "stat -c '%a %U' $lock")" = "600 $account" ]
  check "the upgrade adds the health file's link" \
    [ "$(inbox "readlink $programs/ZSRService.health")" = /var/lib/zofa-sentrel/ZSRService.health ]
  check "  ... and the file, the account's, 644" \
    [ "$(inbox "stat -c '%a %U' /var/lib/zofa-sentrel/ZSRService.health")" = "644 $account" ]
}

#############################################################################

# section <function>: one thing proven, headed by its name and the seconds since
# the start, so the slow parts show.
section() {
  echo "--- [$(($(date +%s) - started)) s] $1"
  "$1"
}

main() {
  build_packages
  trap finish EXIT
  section first_box
  section install_and_ready
  section start_waits_for_lock
  section files_both_ways
  section health_watched_from_afar
  section exposure_score
  section account_limits
  section stop_during_fetch
  section restart_during_fetch
  section kill_during_uploads
  section file_being_written
  section logrotate_while_writing
  section window_service_control
  section remove_and_purge
  section upgrade_from_release
  local ended
  ended=$(date +%s)
  echo "systemd box test: $((ended - started)) s in all ($((built - started)) s building the packages and the probe, and the box's root file system beside them)"
  checks_summary "systemd box"
}

main "$@"
