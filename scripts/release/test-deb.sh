#!/bin/bash
# Builds the Debian package and tries it on this machine as root, without
# systemd: install, the service's account, files, owners and modes, one upload
# and one fetch by the installed service as its account against the demo
# scripts, an Apply by a member of the settings group, a log rotation, the
# upgrade from the root-owned layout, removal, purge, the polkit rule, lintian.
# Meant for CI's disposable machine: it installs and purges the package for
# real, deletes and lets the package create its account, and creates and
# removes test users. The systemd side is tried in
# scripts/release/test-systemd-box.sh.
#
# One function per thing proven; main, at the bottom, runs them in order.
#
# Needs the linux preset built first (the Apply helper comes from it;
# ZSR_APPLY_HELPER names another build of it).
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
cd "$repo"

[ "$(id -u)" = 0 ] || { echo "test-deb.sh installs a package: run it as root" >&2; exit 1; }
unset DISPLAY WAYLAND_DISPLAY XAUTHORITY

. scripts/lib/checks.sh

apply_helper=${ZSR_APPLY_HELPER:-$repo/build/linux/tests/integration/package/zsr_apply_settings}
work=""
member="zsrtest$$"
outsider="zsrout$$"
php_pid=""
service_pid=""

mode_of() { stat -c '%a %U %G' "$1"; }
# passwd field: 1 name ... 6 home, 7 shell.
passwd_field() { getent passwd $account | cut -d: -f"$1"; }

cleanup() {
  trap - EXIT
  # A process ended by the signal makes wait return 143: that is no failure here.
  if [ -n "$service_pid" ]; then
    kill -TERM "$service_pid" 2>/dev/null || true
    wait "$service_pid" 2>/dev/null || true
  fi
  if [ -n "$php_pid" ]; then
    kill -TERM -- "-$php_pid" 2>/dev/null || kill -TERM "$php_pid" 2>/dev/null || true
    wait "$php_pid" 2>/dev/null || true
  fi
  userdel "$member" 2>/dev/null || true
  userdel "$outsider" 2>/dev/null || true
  dpkg -P zofa-sentrel >/dev/null 2>&1 || true
  [ -z "$work" ] || rm -rf "$work"
}

build_package() {
  cmake --preset linux-package
  cmake --build --preset linux-package -j "$(nproc)" --target package
  deb=$(ls build/linux-package/zofa-sentrel_*_amd64.deb)
}

# A clean start whatever an earlier run left: the package's first install
# must create the account and the group itself.
install_fresh() {
  dpkg -P zofa-sentrel >/dev/null 2>&1 || true
  userdel "$account" 2>/dev/null || true
  groupdel "$group" 2>/dev/null || true
  dpkg -i "$deb"
}

# What the package installed, and who may write it.
installed_layout() {
  check "programs in place" test -x $programs/ZOFASentrelService -a -x $programs/ZOFASentrelConfig -a -x $programs/ZOFASentrelTray
  check "program folder root-owned, 755" [ "$(mode_of $programs)" = "755 root root" ]
  for program in ZOFASentrelService ZOFASentrelConfig ZOFASentrelTray; do
    check "$program root-owned, 755" [ "$(mode_of $programs/$program)" = "755 root root" ]
  done
  check "nothing in the package writable by group or others" \
    [ -z "$(dpkg -L zofa-sentrel | xargs -d '\n' find 2>/dev/null -maxdepth 0 ! -type l -perm /022)" ]
  check "nothing in the package owned by anyone but root" \
    [ -z "$(dpkg -L zofa-sentrel | xargs -d '\n' find 2>/dev/null -maxdepth 0 ! -user root)" ]
  check "group $group exists" quietly getent group $group
  check "account $account exists" quietly getent passwd $account
  check "account's primary group is $group" [ "$(id -gn $account)" = $group ]
  check "account is a system account" [ "$(id -u $account)" -lt 1000 ]
  check "account has no login shell" [ "$(passwd_field 7)" = /usr/sbin/nologin ]
  check "account has no home" [ "$(passwd_field 6)" = /nonexistent ]
  check "no home was created" test ! -e /nonexistent
  check "settings folder set-group-ID, group-writable" [ "$(mode_of $settings)" = "2770 root $group" ]
  check "Options.ini 660 in the group" [ "$(mode_of $settings_file)" = "660 root $group" ]
  check "Options.ini linked from the program folder" [ "$(readlink $programs/Options.ini)" = $settings_file ]
  check "first Options.ini names the spool folders and refuses a size that differs" \
    [ "$(cat $settings_file)" = "$(printf '[Upload]\nRoot=%s/upload/\n\n[Download]\nRoot=%s/download/\nCheckSize=2' $spool $spool)" ]
  check "log folder the account's, readable by the group only" [ "$(mode_of $logs)" = "2750 $account $group" ]
  for log in Upload Download Error; do
    check "$log.log the account's, 640 in the group" [ "$(mode_of $logs/$log.log)" = "640 $account $group" ]
  done
  check "state folder the account's, 755" [ "$(mode_of $state)" = "755 $account $group" ]
  check "state file the account's, 644" [ "$(mode_of $state/ZSRService.state)" = "644 $account $group" ]
  check "health file the account's, 644" [ "$(mode_of $state/ZSRService.health)" = "644 $account $group" ]
  check "health file linked from the program folder" \
    [ "$(readlink $programs/ZSRService.health)" = $state/ZSRService.health ]
  check "process lock the account's alone, 600" [ "$(mode_of $lock)" = "600 $account $group" ]
  check "spool folder root's, 755" [ "$(mode_of $spool)" = "755 root root" ]
  for direction in upload download; do
    check "spool $direction the account's, set-group-ID, group-writable" [ "$(mode_of $spool/$direction)" = "2770 $account $group" ]
  done
  check "desktop entry" test -f /usr/share/applications/zofa-sentrel-config.desktop
  check "tray autostart entry" test -f /etc/xdg/autostart/zofa-sentrel-tray.desktop
  check "icon" test -f /usr/share/icons/hicolor/48x48/apps/zofa-sentrel.png
  check "polkit action lets the display through" \
    grep -q 'exec.allow_gui">true' /usr/share/polkit-1/actions/org.zofa-sentrel.service.policy
  check "polkit rule shipped" test -f /usr/share/polkit-1/rules.d/zofa-sentrel.rules
  check "logrotate snippet shipped as a conffile" \
    grep -q '^ */etc/logrotate.d/zofa-sentrel ' <(dpkg-query -W -f='${Conffiles}\n' zofa-sentrel)
  check "logrotate snippet parses" quietly logrotate --debug /etc/logrotate.d/zofa-sentrel
  check "drop-in shipped beside the unit" test -f $dropin
  if command -v desktop-file-validate >/dev/null; then
    check "desktop entries valid" desktop-file-validate /usr/share/applications/zofa-sentrel-config.desktop \
      /etc/xdg/autostart/zofa-sentrel-tray.desktop
  fi
}

# Registered and started where systemd runs; nothing registered where it
# does not.
registration() {
  if [ -d /run/systemd/system ]; then
    check "service registered and running" systemctl is-active --quiet ZSRService.service
    check "service runs as the account" [ "$(systemctl show -p User --value ZSRService.service)" = $account ]
    # The foreground run below needs the process lock.
    systemctl stop ZSRService.service
  else
    check "no registration without systemd" test ! -e /etc/systemd/system/ZSRService.service
  fi
}

# The drop-in over the unit that /install writes (User=root), scored offline:
# the account wins, and the sandbox keeps the exposure at 2.0 or less.
exposure_score() {
  if ! systemd-analyze --help 2>/dev/null | grep -q -- '--offline'; then
    echo "FAIL systemd-analyze cannot score a unit offline here" >&2
    failures=$((failures + 1))
    return
  fi
  local unit_root="$work/unit-root"
  mkdir -p "$unit_root/etc/systemd/system" "$(dirname "$unit_root$dropin")" "$unit_root$programs"
  cp $dropin "$unit_root$dropin"
  cp $programs/ZOFASentrelService "$unit_root$programs/"
  printf '[Service]\nType=notify\nExecStart=%s\nUser=root\n' $programs/ZOFASentrelService \
    >"$unit_root/etc/systemd/system/ZSRService.service"
  systemd-analyze security --offline=true --root="$unit_root" ZSRService.service >"$work/security.txt" 2>&1 || true
  tail -1 "$work/security.txt"
  check "drop-in: a static non-root account" grep -q 'User=/DynamicUser=.*static non-root' "$work/security.txt"
  check "drop-in: exposure 2.0 or less" \
    awk '/Overall exposure level/ { found = 1; ok = ($(NF-2) + 0 <= 2.0) } END { exit !(found && ok) }' "$work/security.txt"
}

# A member of the settings group and a user outside it.
add_users() {
  useradd --no-create-home --shell /usr/sbin/nologin --groups $group "$member"
  useradd --no-create-home --shell /usr/sbin/nologin "$outsider"
}
remove_users() {
  userdel "$member"
  userdel "$outsider"
}

# The demo scripts under php -S on a free port, and the installed settings
# pointed at them and at the default spool folders.
serve_demo() {
  mkdir -p "$work/server/outbox"
  port=$(php -r '$s = stream_socket_server("tcp://127.0.0.1:0"); $n = stream_socket_get_name($s, false);
                 echo substr($n, strrpos($n, ":") + 1);')
  # Written through the link as root: the file keeps its inode, group and mode.
  sed -e "s|127\.0\.0\.1:8080|127.0.0.1:$port|g" -e "s|/tmp/zsr-demo/upload/|$spool/upload/|" \
    -e "s|/tmp/zsr-demo/download/|$spool/download/|" demo/Options.ini >$programs/Options.ini
  ZSR_DEMO_DATA="$work/server/" setsid php -d variables_order=EGPCS -S "127.0.0.1:$port" -t "$repo/demo" \
    >"$work/php.log" 2>&1 &
  php_pid=$!
  for _ in $(seq 100); do
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
    sleep 0.1
  done
}

# Runs the installed service program as systemd would start it: as the
# account, with CAP_LEASE alone, and the drop-in's umask set first.
run_service() {
  (umask "$(sed -n 's/^UMask=//p' $dropin)" && exec setpriv --reuid $account --regid $group --init-groups \
    --inh-caps +lease --ambient-caps +lease $programs/ZOFASentrelService) >>"$work/service.out" 2>&1 &
  service_pid=$!
}
stop_service() {
  kill -TERM "$service_pid"
  wait "$service_pid" || true
  service_pid=""
}

# One upload and one fetch by the installed service, in the foreground,
# against the demo scripts, in the default spool folders.
files_both_ways() {
  # A member drops the file, as members do.
  runuser -u "$member" -- sh -c "echo 'from the installed package' >$spool/upload/package-test.txt"
  echo "fetched by the installed package" >"$work/server/outbox/package-fetch.txt"
  run_service
  for _ in $(seq 60); do
    grep -q "Succes" $logs/Upload.log 2>/dev/null && test -e "$work/server/delivered/package-fetch.txt" && break
    sleep 1
  done
  # The health is written within a second of a transfer.
  sleep 2
  check "an outsider's /status: OK while both directions work" \
    quietly runuser -u "$outsider" -- $programs/ZOFASentrelService /status
  stop_service
  check "an outsider's /status: CRITICAL once stopped" \
    exits 2 runuser -u "$outsider" -- $programs/ZOFASentrelService /status
  check "health file written through the link, still the account's, 644" \
    [ "$(mode_of $state/ZSRService.health)" = "644 $account $group" ]
  check "health file counts both directions' transfers" \
    grep -qx "upload.files=1" $state/ZSRService.health
  check "  ... the download's too" grep -qx "download.files=1" $state/ZSRService.health
  check "upload reached the server" grep -rq "from the installed package" "$work/server/received"
  check "uploaded file archived" quietly compgen -G "$spool/upload/UsedFiles/*package-test.txt"
  check "Upload.log written in the log folder" grep -q "Succes" $logs/Upload.log
  check "Upload.log still the account's, 640 in the group" [ "$(mode_of $logs/Upload.log)" = "640 $account $group" ]
  check "log still linked" [ "$(readlink $programs/Upload.log)" = $logs/Upload.log ]
  check "fetch confirmed to the server" test -e "$work/server/delivered/package-fetch.txt"
  check "fetched file in the download spool" grep -q "fetched by the installed package" $spool/download/package-fetch.txt
  check "fetched file the account's, in the group" [ "$(stat -c '%U %G' $spool/download/package-fetch.txt)" = "$account $group" ]
  check "a member reads the fetched file" quietly runuser -u "$member" -- cat $spool/download/package-fetch.txt
  check "an outsider cannot read the fetched file" refused runuser -u "$outsider" -- cat $spool/download/package-fetch.txt
  check "state file still 644 after the service" [ "$(mode_of $state/ZSRService.state)" = "644 $account $group" ]
  check "process lock still the account's alone" [ "$(mode_of $lock)" = "600 $account $group" ]
  check "an outsider cannot open the process lock" refused runuser -u "$outsider" -- sh -c ": <$lock"
}

# A rotation moves the logs away; the service starts each anew at its next
# record, and never writes a rotated file again.
logrotate_starts_anew() {
  logrotate --force --state "$work/logrotate.state" /etc/logrotate.d/zofa-sentrel
  check "rotation moved Upload.log away" test ! -e $logs/Upload.log
  check "rotated Upload.log kept plain" grep -q "Succes" $logs/Upload.log.1
  cp $logs/Upload.log.1 "$work/Upload.rotated"
  echo "after the rotation" >"$work/server/outbox/after-rotation.txt"
  run_service
  for _ in $(seq 60); do
    test -e "$work/server/delivered/after-rotation.txt" && grep -q "after-rotation" $logs/Download.log 2>/dev/null && break
    sleep 1
  done
  stop_service
  check "a record after the rotation starts Download.log anew" grep -q "after-rotation" $logs/Download.log
  check "the new log the account's, 640 in the group" [ "$(mode_of $logs/Download.log)" = "640 $account $group" ]
  check "the rotated log was not written again" cmp -s $logs/Upload.log.1 "$work/Upload.rotated"
}

# A member of the group applies; an outsider cannot; neither writes what the
# service and root keep.
who_may_apply() {
  install -m 755 "$apply_helper" "$work/zsr_apply_settings"
  check "group member may Apply" runuser -u "$member" -- "$work/zsr_apply_settings" $programs/Options.ini 1
  check "Apply reached the file" grep -q "^Page=1" $settings_file
  check "Options.ini still 660 in the group after Apply" [ "$(stat -c '%a %G' $settings_file)" = "660 $group" ]
  check "Options.ini still a link" [ "$(readlink $programs/Options.ini)" = $settings_file ]
  check "no temporaries left" [ "$(ls -A $settings)" = Options.ini ]
  check "a later Apply on the file the first one wrote" runuser -u "$member" -- "$work/zsr_apply_settings" $programs/Options.ini 0
  check "outsider may not Apply" refused runuser -u "$outsider" -- "$work/zsr_apply_settings" $programs/Options.ini 1
  check "group member cannot write the program folder" refused runuser -u "$member" -- touch $programs/intruder
  check "group member cannot write the logs" refused runuser -u "$member" -- sh -c "echo x >>$logs/Error.log"
  check "group member reads the logs" quietly runuser -u "$member" -- cat $logs/Error.log
  check "outsider cannot read the logs" refused runuser -u "$outsider" -- cat $logs/Error.log
}

# The upgrade from the layout where the service ran as root: its lock
# root-owned 0644, its state folder and logs root's. postinst hands them over.
upgrade_from_root_layout() {
  cp $settings_file "$work/Options.before"
  chown root:root $state $state/ZSRService.state $lock
  chmod 0644 $lock
  chown root:$group $logs $logs/*.log
  # That layout had no health file.
  rm $programs/ZSRService.health $state/ZSRService.health
  dpkg -i "$deb" >/dev/null
  check "upgrade keeps Options.ini" cmp -s $settings_file "$work/Options.before"
  check "upgrade adds no size check to a kept Options.ini" fails grep -q CheckSize $settings_file
  check "upgrade keeps its group and mode" [ "$(stat -c '%a %G' $settings_file)" = "660 $group" ]
  check "upgrade hands the state folder to the account" [ "$(mode_of $state)" = "755 $account $group" ]
  check "upgrade hands the state file to the account" [ "$(mode_of $state/ZSRService.state)" = "644 $account $group" ]
  check "upgrade hands the lock to the account alone" [ "$(mode_of $lock)" = "600 $account $group" ]
  check "upgrade adds the health file, the account's, 644" [ "$(mode_of $state/ZSRService.health)" = "644 $account $group" ]
  check "upgrade adds the health file's link" [ "$(readlink $programs/ZSRService.health)" = $state/ZSRService.health ]
  check "upgrade hands the log folder to the account" [ "$(mode_of $logs)" = "2750 $account $group" ]
  for log in Upload Download Error; do
    check "upgrade hands $log.log to the account" [ "$(mode_of $logs/$log.log)" = "640 $account $group" ]
  done
}

# In the folders the account owns, postinst follows no link the account
# planted: it would hand a root file to the account.
upgrade_over_planted_links() {
  local shadow_before
  shadow_before=$(mode_of /etc/shadow)
  rm $logs/Error.log $lock
  setpriv --reuid $account --regid $group --clear-groups ln -s /etc/shadow $logs/Error.log
  setpriv --reuid $account --regid $group --clear-groups ln -s /etc/shadow $lock
  check "an upgrade over planted links succeeds" quietly dpkg -i "$deb"
  check "no planted link followed" [ "$(mode_of /etc/shadow)" = "$shadow_before" ]
  rm $logs/Error.log $lock
  dpkg -i "$deb" >/dev/null
}

# Removal keeps settings, logs, spool, group and account; purge removes the
# folders and keeps the account and group.
remove_and_purge() {
  dpkg -r zofa-sentrel
  check "programs gone after remove" test ! -e $programs
  check "drop-in gone after remove" test ! -e $dropin
  check "Options.ini kept by remove" cmp -s $settings_file "$work/Options.before"
  check "logs kept by remove" grep -q "Succes" $logs/Upload.log.1
  check "spool kept by remove" test -e $spool/download/package-fetch.txt
  check "group kept by remove" quietly getent group $group
  check "account kept by remove" quietly getent passwd $account
  check "no registration after remove" test ! -e /etc/systemd/system/ZSRService.service
  check "reinstall over the kept account and group" quietly dpkg -i "$deb"
  check "reinstall keeps Options.ini" cmp -s $settings_file "$work/Options.before"
  dpkg -P zofa-sentrel
  check "settings gone after purge" test ! -e $settings
  check "logs gone after purge" test ! -e $logs
  check "state gone after purge" test ! -e $state
  check "spool gone after purge" test ! -e $spool
  check "group kept by purge" quietly getent group $group
  check "account kept by purge" quietly getent passwd $account
}

# The polkit rule answers yes to a member's start, stop and restart of this
# unit, and nothing to anything else (systemd's default then applies).
polkit_rule() {
  if command -v node >/dev/null; then
    check "polkit rule: members start, stop, restart this unit only" \
      node tests/integration/package/polkit_rule_check.js packaging/deb/zofa-sentrel.rules
  else
    echo "FAIL node is not installed: the polkit rule was not tried" >&2
    failures=$((failures + 1))
  fi
}

# lintian: no errors, no warnings; overrides carry their reasons in the package.
lintian_clean() {
  if command -v lintian >/dev/null; then
    check "lintian without errors or warnings" lintian --fail-on error,warning "$deb"
  else
    echo "FAIL lintian is not installed" >&2
    failures=$((failures + 1))
  fi
}

main() {
  build_package
  trap cleanup EXIT
  work=$(mktemp -d /tmp/zsr-deb-test.XXXXXX)
  chmod 755 "$work"
  install_fresh
  installed_layout
  registration
  exposure_score
  add_users
  serve_demo
  files_both_ways
  logrotate_starts_anew
  who_may_apply
  remove_users
  upgrade_from_root_layout
  upgrade_over_planted_links
  remove_and_purge
  polkit_rule
  lintian_clean
  checks_summary "Debian package"
}

main "$@"
