#!/bin/bash
# Renders the windows of the Windows build under Wine on a virtual display
# into build/screenshots/, to be looked at beside the layout they should have.
# Needs a built windows preset (cmake --build --preset windows).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build="$repo/build/windows"
out="$repo/build/screenshots"
mkdir -p "$out"

export WINEPREFIX="${WINEPREFIX:-$build/wine-prefix}"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY no_proxy NO_PROXY
"$repo/scripts/lib/wine-prefix.sh"
wine=/usr/lib/wine/wine64

display=":$((100 + RANDOM % 300))"
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display
work=$(mktemp -d)
cleanup() {
  timeout 30 /usr/lib/wine/wineserver -k 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Saves the window with the given caption, cut out of the screen.
shoot_window() {
  local caption=$1 file=$2
  local id
  id=$(xdotool search --name "^${caption}\$" | head -1)
  eval "$(xdotool getwindowgeometry --shell "$id")"
  import -display "$DISPLAY" -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$file"
}

# The configuration window on each of its six inner pages, with settings and
# a short log so that every control shows something.
config_window_shots() {
  local folder="$work/config"
  mkdir -p "$folder"
  cp "$build/apps/ZOFASentrelConfig.exe" "$folder/"
  printf '[ZSR]\r\nPage=0\r\n[Upload]\r\nRoot=C:\\ZSR\\upload\\\r\nPhp=http://127.0.0.1:8080/upload.php\r\nFormat=*.txt\r\nidHeadquarters=17\r\nEnableProxy=1\r\nProxyServer=proxy.lan\r\nProxyPort=3128\r\nProxyUsername=ann\r\nProxyPassword=secret\r\n[Download]\r\nRoot=C:\\ZSR\\download\\\r\nPhp=http://127.0.0.1:8080/download.php\r\n' \
    >"$folder/Options.ini"
  for i in $(seq 1 40); do
    printf '[16.12.2026 10:%02d:00]Incearca>report%d.txt\r\n[16.12.2026 10:%02d:01]Succes>report%d.txt\r\n' "$i" "$i" "$i" "$i"
  done >"$folder/Upload.log"
  printf '[16.12.2026 11:00:00]Incearca>list.xml\r\n[16.12.2026 11:00:02]Succes>list.xml\r\n' >"$folder/Download.log"

  timeout 120 "$wine" "$folder/ZOFASentrelConfig.exe" &
  local program=$!
  local names=(options proxy log)
  for top in 0 1; do
    local side=upload
    [ "$top" = 1 ] && side=download
    for inner in 0 1 2; do
      timeout 30 "$wine" "$build/tests/windows/config/zsr_config_show_page.exe" "$top" "$inner"
      sleep 1.5
      shoot_window "ZOFA - Sentrel - by Kelbrook" "$out/config-$side-${names[$inner]}.png"
    done
  done
  kill "$program" 2>/dev/null || true
  wait "$program" 2>/dev/null || true
}

# The window for a standard user: Options.ini cannot be opened (mode 000,
# what Wine makes of a DACL that shuts everyone out) in a Wine session where
# file permissions bind. Its one box, then the window with the settings boxes
# empty and the log on its page.
config_window_refused_shots() {
  local folder="$work/refused"
  local session="$WINEPREFIX-permissions"
  mkdir -p "$folder"
  cp "$build/apps/ZOFASentrelConfig.exe" "$folder/"
  printf '[Upload]\r\nFormat=*.csv\r\nProxyPort=3128\r\n' >"$folder/Options.ini"
  chmod 000 "$folder/Options.ini"
  printf '[16.12.2026 10:00:00]Incearca>report.txt\r\n[16.12.2026 10:00:01]Succes>report.txt\r\n' >"$folder/Upload.log"

  "$repo/scripts/lib/wine-run-permissions-bind.sh" "$folder/ZOFASentrelConfig.exe" &
  local program=$!
  for _ in $(seq 100); do
    xdotool search --name '^ZOFASentrelConfig$' >/dev/null 2>&1 && break
    sleep 0.2
  done
  sleep 1
  shoot_window "ZOFASentrelConfig" "$out/config-refused-box.png"
  xdotool key Return
  sleep 1.5
  shoot_window "ZOFA - Sentrel - by Kelbrook" "$out/config-refused-upload-options.png"
  WINEPREFIX=$session timeout 30 "$wine" "$build/tests/windows/config/zsr_config_show_page.exe" 0 2
  sleep 1.5
  shoot_window "ZOFA - Sentrel - by Kelbrook" "$out/config-refused-upload-log.png"
  WINEPREFIX=$session timeout 30 /usr/lib/wine/wineserver -k || true
  wait "$program" 2>/dev/null || true
}

config_window_shots
config_window_refused_shots
echo "Screenshots in $out"
# The tray companion and its log window, in a Wine session of their own.
"$repo/scripts/lib/screenshots-tray.sh"

# The Linux desktop programs (Qt), when the linux preset is built.
if [ -x "$repo/build/linux/apps/ZOFASentrelTray" ]; then
  "$repo/scripts/screenshots-linux.sh"
fi
