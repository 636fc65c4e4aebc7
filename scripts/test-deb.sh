#!/bin/bash
# Builds the Debian package and tries it on this machine as root: install,
# files, group, owners and modes, one upload by the installed service against
# the demo scripts, an Apply by a member of the settings group, removal, purge,
# lintian. Meant for CI's disposable machine: it installs and purges the
# package for real, and creates and removes a test user.
#
# Needs the linux preset built first (the Apply helper comes from it;
# ZSR_APPLY_HELPER names another build of it).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"

[ "$(id -u)" = 0 ] || { echo "test-deb.sh installs a package: run it as root" >&2; exit 1; }
unset DISPLAY WAYLAND_DISPLAY XAUTHORITY

programs=/usr/lib/zofa-sentrel
settings=/etc/zofa-sentrel
logs=/var/log/zofa-sentrel
group=zofa-sentrel
apply_helper=${ZSR_APPLY_HELPER:-$repo/build/linux/tests/integration/package/zsr_apply_settings}

cmake --preset linux-package
cmake --build --preset linux-package -j "$(nproc)" --target package
deb=$(ls build/linux-package/zofa-sentrel_*_amd64.deb)

. scripts/checks.sh

# Inverts a check's command: what must be refused.
refused() { ! "$@" 2>/dev/null; }
# A check's command whose output is of no interest.
quietly() { "$@" >/dev/null 2>&1; }

work=$(mktemp -d /tmp/zsr-deb-test.XXXXXX)
chmod 755 "$work"
member="zsrtest$$"
outsider="zsrout$$"
php_pid=""
service_pid=""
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
  rm -rf "$work"
}
trap cleanup EXIT

dpkg -P zofa-sentrel >/dev/null 2>&1 || true
dpkg -i "$deb"

# --- What the package installed, and who may write it.
mode_of() { stat -c '%a %U %G' "$1"; }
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
check "settings folder set-group-ID, group-writable" [ "$(mode_of $settings)" = "2770 root $group" ]
check "Options.ini 660 in the group" [ "$(mode_of $settings/Options.ini)" = "660 root $group" ]
check "Options.ini linked from the program folder" [ "$(readlink $programs/Options.ini)" = $settings/Options.ini ]
check "log folder readable by the group only" [ "$(mode_of $logs)" = "2750 root $group" ]
for log in Upload Download Error; do
  check "$log.log 640 in the group" [ "$(mode_of $logs/$log.log)" = "640 root $group" ]
done
check "desktop entry" test -f /usr/share/applications/zofa-sentrel-config.desktop
check "tray autostart entry" test -f /etc/xdg/autostart/zofa-sentrel-tray.desktop
check "icon" test -f /usr/share/icons/hicolor/48x48/apps/zofa-sentrel.png
check "polkit action lets the display through" \
  grep -q 'exec.allow_gui">true' /usr/share/polkit-1/actions/org.zofa-sentrel.service.policy
if command -v desktop-file-validate >/dev/null; then
  check "desktop entries valid" desktop-file-validate /usr/share/applications/zofa-sentrel-config.desktop \
    /etc/xdg/autostart/zofa-sentrel-tray.desktop
fi
if [ -d /run/systemd/system ]; then
  check "service registered and running" systemctl is-active --quiet ZSRService.service
  # The foreground run below needs the process lock.
  systemctl stop ZSRService.service
else
  check "no registration without systemd" test ! -e /etc/systemd/system/ZSRService.service
fi

# --- One upload by the installed service, in the foreground, against the demo scripts.
mkdir -p "$work/upload" "$work/download" "$work/server/outbox"
port=$(php -r '$s = stream_socket_server("tcp://127.0.0.1:0"); $n = stream_socket_get_name($s, false);
               echo substr($n, strrpos($n, ":") + 1);')
# Written through the link as root: the file keeps its inode, group and mode.
sed -e "s|127\.0\.0\.1:8080|127.0.0.1:$port|g" -e "s|/tmp/zsr-demo/|$work/|g" demo/Options.ini >$programs/Options.ini
ZSR_DEMO_DATA="$work/server/" setsid php -d variables_order=EGPCS -S "127.0.0.1:$port" -t "$repo/demo" \
  >"$work/php.log" 2>&1 &
php_pid=$!
for _ in $(seq 100); do
  (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
  sleep 0.1
done
echo "from the installed package" >"$work/upload/package-test.txt"
$programs/ZOFASentrelService >"$work/service.out" 2>&1 &
service_pid=$!
for _ in $(seq 60); do
  grep -q "Succes" $logs/Upload.log 2>/dev/null && break
  sleep 1
done
kill -TERM "$service_pid"
wait "$service_pid" || true
service_pid=""
check "upload reached the server" grep -rq "from the installed package" "$work/server/received"
check "uploaded file archived" quietly compgen -G "$work/upload/UsedFiles/*package-test.txt"
check "Upload.log written in the log folder" grep -q "Succes" $logs/Upload.log
check "Upload.log still 640 in the group" [ "$(mode_of $logs/Upload.log)" = "640 root $group" ]
check "log still linked" [ "$(readlink $programs/Upload.log)" = $logs/Upload.log ]

# --- A member of the group applies; an outsider cannot.
useradd --no-create-home --shell /usr/sbin/nologin --groups $group "$member"
useradd --no-create-home --shell /usr/sbin/nologin "$outsider"
install -m 755 "$apply_helper" "$work/zsr_apply_settings"
check "group member may Apply" runuser -u "$member" -- "$work/zsr_apply_settings" $programs/Options.ini 1
check "Apply reached the file" grep -q "^Page=1" $settings/Options.ini
check "Options.ini still 660 in the group after Apply" [ "$(stat -c '%a %G' $settings/Options.ini)" = "660 $group" ]
check "Options.ini still a link" [ "$(readlink $programs/Options.ini)" = $settings/Options.ini ]
check "no temporaries left" [ "$(ls -A $settings)" = Options.ini ]
check "a later Apply on the file the first one wrote" runuser -u "$member" -- "$work/zsr_apply_settings" $programs/Options.ini 0
check "outsider may not Apply" refused runuser -u "$outsider" -- "$work/zsr_apply_settings" $programs/Options.ini 1
check "group member cannot write the program folder" refused runuser -u "$member" -- touch $programs/intruder
check "group member cannot write the logs" refused runuser -u "$member" -- sh -c "echo x >>$logs/Upload.log"
check "group member reads the logs" quietly runuser -u "$member" -- cat $logs/Upload.log
userdel "$member"
userdel "$outsider"

# --- Installing over the installed package (the upgrade road) keeps the settings.
cp $settings/Options.ini "$work/Options.before"
dpkg -i "$deb" >/dev/null
check "upgrade keeps Options.ini" cmp -s $settings/Options.ini "$work/Options.before"
check "upgrade keeps its group and mode" [ "$(stat -c '%a %G' $settings/Options.ini)" = "660 $group" ]

# --- Removal keeps settings, logs and group; purge removes them.
dpkg -r zofa-sentrel
check "programs gone after remove" test ! -e $programs
check "Options.ini kept by remove" cmp -s $settings/Options.ini "$work/Options.before"
check "logs kept by remove" grep -q "Succes" $logs/Upload.log
check "group kept by remove" quietly getent group $group
check "no registration after remove" test ! -e /etc/systemd/system/ZSRService.service
dpkg -i "$deb" >/dev/null
check "reinstall keeps Options.ini" cmp -s $settings/Options.ini "$work/Options.before"
dpkg -P zofa-sentrel
check "settings gone after purge" test ! -e $settings
check "logs gone after purge" test ! -e $logs
check "group gone after purge" refused quietly getent group $group

# --- lintian: no errors; overrides carry their reasons in the package.
if command -v lintian >/dev/null; then
  check "lintian without errors" lintian --fail-on error "$deb"
else
  echo "FAIL lintian is not installed" >&2
  failures=$((failures + 1))
fi

checks_summary "Debian package"
