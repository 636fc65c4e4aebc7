#!/bin/bash
# Builds the Windows setup program and tries it under Wine, in a prefix of its
# own: a refused folder, silent install, files, the first Options.ini, the
# service's registration and state, an upgrade over a changed Options.ini
# with a tray companion on another desktop and a program held open, the
# silent uninstall, an install into a chosen empty folder.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
cd "$repo"

# Builds first, then runs again inside a Wine session of its own (prefix,
# display and a keeper that holds the session with its services open), which
# is stopped when the checks end, also when they fail.
if [ -z "${ZSR_WINE_SESSION:-}" ]; then
  cmake --preset windows
  cmake --build --preset windows -j "$(nproc)" --target setup zsr_wine_keeper zsr_wine_keeper_stop zsr_print_dacl
  WINEPREFIX="$repo/build/windows/setup-prefix" exec scripts/lib/with-wine-session.sh "$0" "$@"
fi
setup=$(ls build/windows/ZOFASentrelSetup-*.exe)
version=$(basename "$setup" .exe)
version=${version#ZOFASentrelSetup-}
wine=/usr/lib/wine/wine64

. scripts/lib/checks.sh
. scripts/lib/wine-processes.sh
exits_with() {
  local expected=$1 code=0
  shift
  "$@" >/dev/null 2>&1 || code=$?
  [ "$code" = "$expected" ]
}

folder="$WINEPREFIX/drive_c/Program Files/ZOFA Sentrel"
service_key='HKLM\System\CurrentControlSet\Services\ZSRService'
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\ZOFA Sentrel'
run_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Run'
eventlog_key='HKLM\System\CurrentControlSet\Services\EventLog\Application'
event_sources=(ZSRService ZOFASentrelService.exe)

reg_value() { timeout 60 $wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2  *REG_[A-Z_]*  *//p"; }
service_state() { timeout 60 $wine sc query ZSRService 2>/dev/null | tr -d '\r' | awk '/STATE/ { print $4 }'; }
wait_for_state() {
  for _ in $(seq 40); do
    [ "$(service_state)" = "$1" ] && return 0
    sleep 0.5
  done
  return 1
}

# Both event-log sources name the service program of $1 (a Windows folder)
# as their message file, for the three entry types.
event_sources_registered() {
  local source
  for source in "${event_sources[@]}"; do
    [ "$(reg_value "$eventlog_key\\$source" EventMessageFile)" = "$1\\ZOFASentrelService.exe" ] || return 1
    [ "$(reg_value "$eventlog_key\\$source" TypesSupported)" = 0x7 ] || return 1
  done
}
event_sources_gone() {
  local source
  for source in "${event_sources[@]}"; do
    timeout 60 $wine reg query "$eventlog_key\\$source" >/dev/null 2>&1 && return 1
  done
  return 0
}

program_runs() { [ -n "$(wine_processes "$WINEPREFIX" "C:\\Program Files\\ZOFA Sentrel\\$1")" ]; }

# --- A chosen folder that holds anything but our install is refused: the
# service, as the system account, would load what a user planted there.
planted="$WINEPREFIX/drive_c/Planted"
mkdir -p "$planted"
echo planted >"$planted/version.dll"
check "a chosen folder holding other files is refused" exits_with 2 timeout 300 $wine "$setup" /S '/D=C:\Planted'
check "nothing installed into the refused folder" test ! -e "$planted/ZOFASentrelService.exe"
check "no service registered by the refused setup" fails timeout 60 $wine reg query "$service_key"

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
check "event-log sources with the service program's messages" event_sources_registered 'C:\Program Files\ZOFA Sentrel'
check "service running" wait_for_state RUNNING
check "the setup starts no tray companion with its administrator rights" fails program_runs ZOFASentrelTray.exe

# Who may open Options.ini, in words (one entry a line). Wine keeps no DACL of
# its own: it shows one made from the file's Unix mode, with the
# administrators as "this user", so what it can tell is whether anybody else
# may open the file.
options_dacl() {
  timeout 60 $wine build/windows/tests/windows/settings/zsr_print_dacl.exe 'C:\Program Files\ZOFA Sentrel\Options.ini' | tr -d '\r'
}
everyone_reads=$'SYSTEM allow full control\nthis user allow full control\nEveryone allow read and execute'
administrators_only=$'SYSTEM allow full control\nthis user allow full control'
check "a new install's Options.ini refuses a size that differs" \
  [ "$(tr -d '\r' <"$folder/Options.ini")" = $'[Download]\nCheckSize=2' ]
check "a new install's Options.ini opened only by the system and administrators" [ "$(options_dacl)" = "$administrators_only" ]

# --- Upgrade over a changed Options.ini, one an earlier version left
# readable by everyone.
rm -f "$folder/Options.ini"
printf '[ZSR]\r\nPage=1\r\n[Upload]\r\nFormat=*.upgrade\r\n' >"$folder/Options.ini"
cp "$folder/Options.ini" build/windows/setup-options-before.ini
check "a kept Options.ini before the upgrade: everyone reads it" [ "$(options_dacl)" = "$everyone_reads" ]
# A tray companion on another desktop, whose windows the setup cannot find,
# and a configuration window, whose program file is held open meanwhile.
$wine explorer "/desktop=Other,640x480" "C:\\Program Files\\ZOFA Sentrel\\ZOFASentrelTray.exe" >/dev/null 2>&1 &
$wine "C:\\Program Files\\ZOFA Sentrel\\ZOFASentrelConfig.exe" >/dev/null 2>&1 &
config=$!
for _ in $(seq 100); do
  program_runs ZOFASentrelTray.exe && program_runs ZOFASentrelConfig.exe && break
  sleep 0.2
done
# An install of a version that registered no event-log sources: the upgrade
# runs no /install (the service exists), so the setup writes them itself.
for source in "${event_sources[@]}"; do
  timeout 60 $wine reg delete "$eventlog_key\\$source" /f >/dev/null 2>&1 || true
done
timeout 300 $wine "$setup" /S
check "upgrade ends the tray companions of every desktop" fails program_runs ZOFASentrelTray.exe
check "the upgrade registers the event-log sources" event_sources_registered 'C:\Program Files\ZOFA Sentrel'
check "a program held open is replaced at the next restart" eval \
  "timeout 60 $wine reg query 'HKLM\\System\\CurrentControlSet\\Control\\Session Manager' /v PendingFileRenameOperations \
  | grep -qF 'ZOFASentrelConfig.exe.new'"
kill "$config" 2>/dev/null || true
wait "$config" 2>/dev/null || true
check "upgrade keeps Options.ini, with no size check added" cmp -s "$folder/Options.ini" build/windows/setup-options-before.ini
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
check "service gone" fails timeout 60 $wine reg query "$service_key"
check "programs gone" test ! -e "$folder/ZOFASentrelService.exe" -a ! -e "$folder/ZOFASentrelConfig.exe" -a ! -e "$folder/ZOFASentrelTray.exe"
check "settings kept" cmp -s "$folder/Options.ini" build/windows/setup-options-before.ini
check "Add/Remove Programs entry gone" fails timeout 60 $wine reg query "$uninstall_key"
check "tray log-on entry gone" [ -z "$(reg_value "$run_key" "ZOFA Sentrel tray")" ]
check "event-log sources gone" event_sources_gone
check "Start-menu shortcut gone" test ! -e "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/ZOFA Sentrel configuration.lnk"

# --- The refused folder, emptied, takes an install.
rm -f "$planted/version.dll"
check "an empty chosen folder takes the programs" exits_with 0 timeout 300 $wine "$setup" /S '/D=C:\Planted'
check "programs installed into the chosen folder" test -f "$planted/ZOFASentrelService.exe"
check "event-log sources name the program in the chosen folder" event_sources_registered 'C:\Planted'
timeout 300 $wine "$planted/Uninstall.exe" /S || true

checks_summary "Windows setup"
