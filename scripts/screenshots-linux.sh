#!/bin/bash
# Renders the Linux desktop programs under Xvfb into build/screenshots/: the
# configuration window on each inner page, a log window, and the tray
# companion in a real X11 tray (trayer) with its menu open over a running
# service. Not part of CI; look at the PNGs after a change. Needs the linux
# preset built (cmake --build --preset linux).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build="$repo/build/linux"
out="$repo/build/screenshots"
mkdir -p "$out"

linux_desktop_shots() {
  local work display xvfb php tray trayer service port
  work=$(mktemp -d)
  display=":$((100 + RANDOM % 300))"
  Xvfb "$display" -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  export DISPLAY=$display QT_QPA_PLATFORM=xcb
  unset DBUS_SESSION_BUS_ADDRESS
  sleep 1

  # Settings and logs so that every control shows something.
  port=$((20000 + RANDOM % 20000))
  mkdir -p "$work/program" "$work/upload" "$work/download" "$work/data"
  printf '[ZSR]\r\nPage=0\r\n[Upload]\r\nRoot=%s/upload/\r\nPhp=http://127.0.0.1:%d/upload.php\r\nFormat=*.txt\r\nidHeadquarters=17\r\nEnableProxy=1\r\nProxyServer=proxy.lan\r\nProxyPort=3128\r\nProxyUsername=ann\r\n[Download]\r\nRoot=%s/download/\r\nPhp=http://127.0.0.1:%d/download.php\r\n' \
    "$work" "$port" "$work" "$port" >"$work/program/Options.ini"
  for i in $(seq 1 30); do
    printf '[16.12.2026 10:%02d:00]Incearca>report%d.txt\r\n[16.12.2026 10:%02d:01]Succes>report%d.txt\r\n' "$i" "$i" "$i" "$i"
  done >"$work/program/Upload.log"
  "$build/tests/qt/zsr_qt_screens" "$work/program/" "$out"

  # The tray: a real X11 tray host, the service in the foreground against the
  # demo scripts, and the companion beside it.
  trayer --edge top --align right --widthtype request --height 24 --transparent false --tint 0xd0d0d0 \
    --SetDockType true >/dev/null 2>&1 &
  trayer=$!
  ZSR_DEMO_DATA="$work/data" php -S "127.0.0.1:$port" -t "$repo/demo" >/dev/null 2>&1 &
  php=$!
  cp "$build/apps/ZOFASentrelService" "$build/apps/ZOFASentrelTray" "$work/program/"
  "$work/program/ZOFASentrelService" >/dev/null 2>&1 &
  service=$!
  "$work/program/ZOFASentrelTray" >/dev/null 2>&1 &
  tray=$!
  sleep 4
  # Right click on the first icon in the tray (top right corner).
  local geometry x y
  geometry=$(xwininfo -root -children | sed -n 's/.*"panel": ("panel" "trayer")  \([0-9x+-]*\).*/\1/p' | head -1)
  x=$(echo "$geometry" | cut -d+ -f2)
  y=$(echo "$geometry" | cut -d+ -f3)
  xdotool mousemove $((x + 12)) $((y + 12)) click 3
  sleep 1.5
  import -display "$DISPLAY" -window root -crop 420x200+380+0 +repage "$out/linux-tray-menu.png"
  xdotool key Escape

  kill "$tray" "$service" "$php" "$trayer" 2>/dev/null || true
  wait "$tray" "$service" "$php" "$trayer" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}

linux_desktop_shots
echo "Linux screenshots in $out"
