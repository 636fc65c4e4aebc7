#!/bin/bash
# Renders the Windows tray companion under Wine and Xvfb into build/screenshots/
# (scripts/screenshots.sh runs it after the configuration window):
# the tray with PopupMenu1 open over a running service, the upload log
# window with a few entries, and the download log window on a log that
# cannot be read. Not part of CI; look at the PNGs after a change.
# Needs the windows preset built (cmake --build --preset windows).
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
cd "$repo"
out=build/screenshots
work=$out/work
rm -rf "$work"
mkdir -p "$work"
cp build/windows/apps/ZOFASentrelService.exe build/windows/apps/ZOFASentrelTray.exe "$work/"
printf '[Upload]\r\nRoot=C:\\\\\r\n[Download]\r\nPhp=\r\n' >"$work/Options.ini"
printf '[3/5/2024 2:07:09 PM]Incearca>report.txt\r\n[3/5/2024 2:07:10 PM]Succes>report.txt\r\n[3/5/2024 2:07:10 PM]PHP Output>OK 1 file\r\n[3/5/2024 2:09:41 PM]Eroare>Socket Error # 10061\r\nConnection refused.\r\n' >"$work/Upload.log"

export WINEPREFIX="$repo/build/screenshots/wine-prefix"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY no_proxy NO_PROXY
scripts/lib/wine-prefix.sh
display=":$((100 + RANDOM % 300))"
Xvfb "$display" -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display
wine=/usr/lib/wine/wine64
timeout 600 $wine build/windows/tests/windows/keeper/zsr_wine_keeper.exe 2>/dev/null &
keeper=$!
stopper=build/windows/tests/windows/keeper/zsr_wine_keeper_stop.exe
cleanup() {
  timeout 30 $wine sc stop ZSRService >/dev/null 2>&1 || true
  timeout 30 $wine sc delete ZSRService >/dev/null 2>&1 || true
  timeout 30 $wine "$stopper" || kill "$keeper" 2>/dev/null || true
  timeout 30 /usr/lib/wine/wineserver -k || true
  kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
for _ in $(seq 60); do timeout 30 $wine "$stopper" check && break; sleep 1; done

# The real service from the work folder, so the companion follows it.
# (sc, not /uninstall: that would wait on its error box when nothing is there.)
timeout 30 $wine sc delete ZSRService >/dev/null 2>&1 || true
timeout 30 $wine "$work/ZOFASentrelService.exe" /install /silent
timeout 30 $wine sc start ZSRService >/dev/null
sleep 3
timeout 600 $wine "$work/ZOFASentrelTray.exe" &
sleep 4

# Right click on the first icon of Wine's tray window opens the menu.
tray=$(xdotool search --name '^Wine System Tray$' | head -1)
open_menu() {
  eval "$(xdotool getwindowgeometry --shell "$tray")"
  # The icons sit in the window's client area, below its caption.
  xdotool mousemove $((X + 10)) $((Y + HEIGHT - 10)) click 3
  sleep 2
}

# Clicks the menu's item at `numerator`/125 of its height: "Upload Log " is
# the first item below the first shown separator, one item height under the
# three info items and the separator line; "Download Log" the next one.
click_menu_item() {
  local numerator=$1 menu=""
  for id in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
    geometry=$(xdotool getwindowgeometry --shell "$id")
    eval "$geometry"
    if [ "$id" != "$tray" ] && [ "$WIDTH" -gt 60 ] && [ "$WIDTH" -lt 300 ] && [ "$HEIGHT" -gt 80 ]; then
      menu=$id
      break
    fi
  done
  eval "$(xdotool getwindowgeometry --shell "$menu")"
  xdotool mousemove $((X + 40)) $((Y + HEIGHT * numerator / 125)) click 1
  sleep 3
}

open_menu
import -display "$DISPLAY" -window root "$out/tray-menu.png"
click_menu_item 70
import -display "$DISPLAY" -window root "$out/log-window.png"
xdotool key alt+F4 || true
sleep 1

# The log window on a log that cannot be read: a folder where Download.log
# should be (the service keeps no download log while its link is empty).
mkdir -p "$work/Download.log"
open_menu
click_menu_item 87
import -display "$DISPLAY" -window root "$out/log-window-unreadable.png"
xdotool key alt+F4 || true
echo "Screenshots in $out: tray-menu.png, log-window.png, log-window-unreadable.png"
