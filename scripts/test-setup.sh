#!/bin/bash
# Builds the Windows setup program and tries it under Wine, in a prefix of its
# own: silent install, files, the service's registration and state, an upgrade
# over a changed Options.ini, the silent uninstall.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"

cmake --preset windows
cmake --build --preset windows -j "$(nproc)" --target setup zsr_wine_keeper zsr_wine_keeper_stop zsr_print_dacl
setup=$(ls build/windows/ZOFASentrelSetup-*.exe)
version=$(basename "$setup" .exe)
version=${version#ZOFASentrelSetup-}

export WINEPREFIX="$repo/build/windows/setup-prefix"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY no_proxy NO_PROXY
wine=/usr/lib/wine/wine64
rm -rf "$WINEPREFIX" "$WINEPREFIX.lock"
scripts/wine-prefix.sh

. scripts/checks.sh
refused() { ! "$@" >/dev/null 2>&1; }

# A display for the tray companion, and a keeper that holds the Wine session
# (with its services) open; both are stopped by PID at the end.
display=":$((100 + RANDOM % 300))"
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display
timeout 1800 $wine build/windows/tests/windows/keeper/zsr_wine_keeper.exe &
keeper=$!
stopper=build/windows/tests/windows/keeper/zsr_wine_keeper_stop.exe
cleanup() {
  trap - EXIT
  timeout 30 $wine "$stopper" >/dev/null 2>&1 || kill "$keeper" 2>/dev/null || true
  wait "$keeper" 2>/dev/null || true
  timeout 30 /usr/lib/wine/wineserver -k || true
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
for _ in $(seq 60); do
  timeout 30 $wine "$stopper" check && break
  sleep 1
done

folder="$WINEPREFIX/drive_c/Program Files/ZOFA Sentrel"
service_key='HKLM\System\CurrentControlSet\Services\ZSRService'
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\ZOFA Sentrel'
run_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Run'

reg_value() { timeout 60 $wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2  *REG_[A-Z_]*  *//p"; }
service_state() { timeout 60 $wine sc query ZSRService 2>/dev/null | tr -d '\r' | awk '/STATE/ { print $4 }'; }
wait_for_state() {
  for _ in $(seq 40); do
    [ "$(service_state)" = "$1" ] && return 0
    sleep 0.5
  done
  return 1
}

# --- Silent install.
timeout 300 $wine "$setup" /S
check "programs installed" test -f "$folder/ZOFASentrelService.exe" -a -f "$folder/ZOFASentrelConfig.exe" \
  -a -f "$folder/ZOFASentrelTray.exe" -a -f "$folder/Uninstall.exe"
check "Start-menu shortcut" test -f "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/ZOFA Sentrel configuration.lnk"
check "tray companion at log-on" [ "$(reg_value "$run_key" "ZOFA Sentrel tray")" = "\"C:\\Program Files\\ZOFA Sentrel\\ZOFASentrelTray.exe\"" ]
check "Add/Remove Programs entry with the version" [ "$(reg_value "$uninstall_key" DisplayVersion)" = "$version" ]
check "Add/Remove Programs uninstaller" [ "$(reg_value "$uninstall_key" UninstallString)" = "\"C:\\Program Files\\ZOFA Sentrel\\Uninstall.exe\"" ]
check "service type own process, interactive" [ "$(reg_value "$service_key" Type)" = 0x110 ]
check "service starts automatically" [ "$(reg_value "$service_key" Start)" = 0x2 ]
check "service error control normal" [ "$(reg_value "$service_key" ErrorControl)" = 0x1 ]
check "service display name" [ "$(reg_value "$service_key" DisplayName)" = ZSRService ]
check "service program path quoted" [ "$(reg_value "$service_key" ImagePath)" = "\"C:\\Program Files\\ZOFA Sentrel\\ZOFASentrelService.exe\"" ]
check "service runs as the local system" [ "$(reg_value "$service_key" ObjectName)" = LocalSystem ]
check "service running" wait_for_state RUNNING

# --- Upgrade over a changed Options.ini.
printf '[ZSR]\r\nPage=1\r\n[Upload]\r\nFormat=*.upgrade\r\n' >"$folder/Options.ini"
cp "$folder/Options.ini" build/windows/setup-options-before.ini
# Who may open it, in words (one entry a line). Wine keeps no DACL of its own:
# it shows one made from the file's Unix mode, with the administrators as
# "this user", so what it can tell is whether anybody else may open the file.
options_dacl() {
  timeout 60 $wine build/windows/tests/windows/settings/zsr_print_dacl.exe 'C:\Program Files\ZOFA Sentrel\Options.ini' | tr -d '\r'
}
everyone_reads=$'SYSTEM allow full control\nthis user allow full control\nEveryone allow read and execute'
administrators_only=$'SYSTEM allow full control\nthis user allow full control'
check "a kept Options.ini before the upgrade: everyone reads it" [ "$(options_dacl)" = "$everyone_reads" ]
timeout 300 $wine "$setup" /S
check "upgrade keeps Options.ini" cmp -s "$folder/Options.ini" build/windows/setup-options-before.ini
check "after the upgrade only the system and administrators open Options.ini" [ "$(options_dacl)" = "$administrators_only" ]
check "service running after the upgrade" wait_for_state RUNNING
check "one registration after the upgrade" [ "$(reg_value "$service_key" Start)" = 0x2 ]

# --- Silent uninstall. The uninstaller runs on from a copy of itself (its
# "_?=" switch cannot take a quoted folder), so wait until it has removed its
# Add/Remove Programs entry, its last step but the folder.
timeout 300 $wine "$folder/Uninstall.exe" /S
for _ in $(seq 120); do
  timeout 60 $wine reg query "$uninstall_key" >/dev/null 2>&1 || break
  sleep 0.5
done
check "service gone" refused timeout 60 $wine reg query "$service_key"
check "programs gone" test ! -e "$folder/ZOFASentrelService.exe" -a ! -e "$folder/ZOFASentrelConfig.exe" -a ! -e "$folder/ZOFASentrelTray.exe"
check "settings kept" cmp -s "$folder/Options.ini" build/windows/setup-options-before.ini
check "Add/Remove Programs entry gone" refused timeout 60 $wine reg query "$uninstall_key"
check "tray log-on entry gone" [ -z "$(reg_value "$run_key" "ZOFA Sentrel tray")" ]
check "Start-menu shortcut gone" test ! -e "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/ZOFA Sentrel configuration.lnk"

checks_summary "Windows setup"
