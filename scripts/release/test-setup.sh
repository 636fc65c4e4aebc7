#!/bin/bash
# Builds the Windows setup program and the Windows Installer package and tries
# them under Wine, in a prefix of their own: a refused folder, silent install
# with settings on its command line, files, the first Options.ini, the
# service's registration and state, an upgrade over a changed Options.ini with
# a tray companion on another desktop and a program held open and a refused
# setting, the silent uninstall; the package refused over the setup and the
# setup over the package, the package taking the kept settings, its removal,
# its properties (the password kept out of its log), its tables, a newer
# package with a program held open, a chosen folder with TRAY=0 and
# STARTSERVICE=0, a refused value rolled back; an install into a chosen empty
# folder.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
cd "$repo"

# Builds first, then runs again inside a Wine session of its own (prefix,
# display and a keeper that holds the session with its services open), which
# is stopped when the checks end, also when they fail.
if [ -z "${ZSR_WINE_SESSION:-}" ]; then
  cmake --preset windows
  cmake --build --preset windows -j "$(nproc)" --target setup msi zsr_wine_keeper zsr_wine_keeper_stop zsr_print_dacl
  # A newer package: the next version, its service and configuration
  # programs changed by a byte at their end, so the installer replaces them
  # as it would a newer build.
  msi=$(ls build/windows/ZOFASentrel-*-x64.msi)
  version=${msi##*/ZOFASentrel-}
  version=${version%-x64.msi}
  rm -rf build/windows/setup-newer-programs
  cp -r build/windows/msi-programs build/windows/setup-newer-programs
  printf 'newer' >>build/windows/setup-newer-programs/ZOFASentrelService.exe
  printf 'newer' >>build/windows/setup-newer-programs/ZOFASentrelConfig.exe
  upgrade_code=$(msiinfo export "$msi" Property | sed -n 's/^UpgradeCode\t{\(.*\)}\r*$/\1/p')
  cmake -DPROGRAMS="$repo/build/windows/setup-newer-programs" -DUPGRADE_CODE="$upgrade_code" -DSOURCE="$repo" \
    -DVERSION="$(echo "$version" | awk -F. '{ print $1 "." $2 "." $3 + 1 "." $4 }')" \
    -DOUTPUT="$repo/build/windows/setup-newer.msi" -P cmake/MakeMsi.cmake
  WINEPREFIX="$repo/build/windows/setup-prefix" exec scripts/lib/with-wine-session.sh "$0" "$@"
fi
setup=$(ls build/windows/ZOFASentrelSetup-*.exe)
version=$(basename "$setup" .exe)
version=${version#ZOFASentrelSetup-}
msi=$(ls build/windows/ZOFASentrel-*-x64.msi)
wine=/usr/lib/wine/wine64

. scripts/lib/checks.sh
. scripts/lib/wine-processes.sh
exits_with() {
  local expected=$1 code=0
  shift
  "$@" >/dev/null 2>&1 || code=$?
  [ "$code" = "$expected" ]
}
# Wine hands a Windows exit code to Linux as its low eight bits: msiexec's
# 1603 (a failed install) arrives as 67, 3010 (a restart needed) as 194.
msiexec_exits_with() {
  local expected=$1
  shift
  exits_with $((expected % 256)) timeout 300 $wine msiexec "$@"
}
# A table's value in a package, by the row's first column.
table_value() { msiinfo export "$1" "$2" | awk -F'\t' -v key="$3" '$1 == key { print $2 }'; }
hide_target_set() {
  local type
  type=$(table_value "$1" CustomAction "$2")
  [ -n "$type" ] && [ $((type & 0x2000)) != 0 ]
}
# Whether `text` stands in a log on any line but those of Wine's property dump.
in_log_but_property_dump() { grep -v '^Property(S): ' "$1" | grep -qF "$2"; }
# The products of that name in Add/Remove Programs.
products_named() {
  timeout 60 $wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s | tr -d '\r' \
    | grep -c "^ *DisplayName  *REG_SZ  *$1\$"
}
# The packages, where msiexec finds them.
cp "$msi" "$WINEPREFIX/drive_c/ZOFASentrel-x64.msi"
cp build/windows/setup-newer.msi "$WINEPREFIX/drive_c/ZOFASentrel-newer-x64.msi"
package='C:\ZOFASentrel-x64.msi'
newer_package='C:\ZOFASentrel-newer-x64.msi'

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
# The service as /install registers it, and running; each check's name after `prefix`.
check_registration() {
  local prefix=$1
  check "${prefix}service type own process, interactive" [ "$(reg_value "$service_key" Type)" = 0x110 ]
  check "${prefix}service starts automatically" [ "$(reg_value "$service_key" Start)" = 0x2 ]
  check "${prefix}service error control normal" [ "$(reg_value "$service_key" ErrorControl)" = 0x1 ]
  check "${prefix}service display name" [ "$(reg_value "$service_key" DisplayName)" = ZSRService ]
  check "${prefix}service program path quoted" \
    [ "$(reg_value "$service_key" ImagePath)" = "\"C:\\Program Files\\ZOFA Sentrel\\ZOFASentrelService.exe\"" ]
  check "${prefix}service runs as the local system" [ "$(reg_value "$service_key" ObjectName)" = LocalSystem ]
  check "${prefix}service running" wait_for_state RUNNING
}
# A tray companion on another desktop, whose windows an installer cannot
# find, and a configuration window, whose program file is held open
# meanwhile ($config: its process, for the caller to end).
hold_programs_open() {
  $wine explorer "/desktop=Other,640x480" "C:\\Program Files\\ZOFA Sentrel\\ZOFASentrelTray.exe" >/dev/null 2>&1 &
  $wine "C:\\Program Files\\ZOFA Sentrel\\ZOFASentrelConfig.exe" >/dev/null 2>&1 &
  config=$!
  for _ in $(seq 100); do
    program_runs ZOFASentrelTray.exe && program_runs ZOFASentrelConfig.exe && break
    sleep 0.2
  done
}

# --- A chosen folder that holds anything but our install is refused: the
# service, as the system account, would load what a user planted there.
planted="$WINEPREFIX/drive_c/Planted"
mkdir -p "$planted"
echo planted >"$planted/version.dll"
check "a chosen folder holding other files is refused" exits_with 2 timeout 300 $wine "$setup" /S '/D=C:\Planted'
check "nothing installed into the refused folder" test ! -e "$planted/ZOFASentrelService.exe"
check "no service registered by the refused setup" fails timeout 60 $wine reg query "$service_key"
check "the package refuses that folder too" msiexec_exits_with 1603 /i "$package" /qn /l*v 'C:\planted.log' 'INSTALLDIR=C:\Planted'
check "its log says why" grep -qF 'The folder C:\Planted\ already holds files that are not an installation of ZOFA Sentrel.' \
  "$WINEPREFIX/drive_c/planted.log"
check "nothing installed into it by the package" test ! -e "$planted/ZOFASentrelService.exe"

# --- Silent install, with settings on the command line (a value with blanks
# in quotes; Wine quotes an argument with blanks when it makes the command line).
timeout 300 $wine "$setup" /S /SITEID=0421 '/UPLOADDIR=C:\Data In\'
check "programs installed" test -f "$folder/ZOFASentrelService.exe" -a -f "$folder/ZOFASentrelConfig.exe" \
  -a -f "$folder/ZOFASentrelTray.exe" -a -f "$folder/Uninstall.exe"
check "Start-menu shortcut" test -f "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/ZOFA Sentrel configuration.lnk"
check "tray companion at log-on" [ "$(reg_value "$run_key" "ZOFA Sentrel tray")" = "\"C:\\Program Files\\ZOFA Sentrel\\ZOFASentrelTray.exe\"" ]
check "Add/Remove Programs entry with the version" [ "$(reg_value "$uninstall_key" DisplayVersion)" = "$version" ]
check "Add/Remove Programs uninstaller" [ "$(reg_value "$uninstall_key" UninstallString)" = "\"C:\\Program Files\\ZOFA Sentrel\\Uninstall.exe\"" ]
check_registration ""
check "event-log sources with the service program's messages" event_sources_registered 'C:\Program Files\ZOFA Sentrel'
check "the setup starts no tray companion with its administrator rights" fails program_runs ZOFASentrelTray.exe
check "the setup's /SITEID= writes the key" grep -qx $'idHeadquarters=0421\r' "$folder/Options.ini"
check "a value with blanks and a trailing separator arrives whole" grep -qxF $'Root=C:\\Data In\\\r' "$folder/Options.ini"

# Who may open Options.ini, in words (one entry a line). Wine keeps no DACL of
# its own: it shows one made from the file's Unix mode, with the
# administrators as "this user", so what it can tell is whether anybody else
# may open the file.
options_dacl() {
  timeout 60 $wine build/windows/tests/windows/settings/zsr_print_dacl.exe 'C:\Program Files\ZOFA Sentrel\Options.ini' | tr -d '\r'
}
everyone_reads=$'SYSTEM allow full control\nthis user allow full control\nEveryone allow read and execute'
administrators_only=$'SYSTEM allow full control\nthis user allow full control'
check "a new install's Options.ini refuses a size that differs" grep -qx $'CheckSize=2\r' "$folder/Options.ini"
check "a new install's Options.ini opened only by the system and administrators" [ "$(options_dacl)" = "$administrators_only" ]

# --- Upgrade over a changed Options.ini, one an earlier version left
# readable by everyone.
rm -f "$folder/Options.ini"
printf '[ZSR]\r\nPage=1\r\n[Upload]\r\nFormat=*.upgrade\r\n' >"$folder/Options.ini"
chmod 0644 "$folder/Options.ini"
cp "$folder/Options.ini" build/windows/setup-options-before.ini
check "a kept Options.ini before the upgrade: everyone reads it" [ "$(options_dacl)" = "$everyone_reads" ]
hold_programs_open
# An install of a version that registered no event-log sources: the upgrade
# runs no /install (the service exists), so the setup writes them itself.
for source in "${event_sources[@]}"; do
  timeout 60 $wine reg delete "$eventlog_key\\$source" /f >/dev/null 2>&1 || true
done
# With a value /set refuses: the setup writes no setting, starts the service
# with the settings it had, and ends with exit code 2.
check "a refused setting ends the setup with exit code 2" exits_with 2 timeout 300 $wine "$setup" /S /UPLOADURL=ftp://x /SITEID=9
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

# --- The package refuses to install over the setup program (a launch
# condition on the setup's uninstall key; Wine logs no launch condition's
# message, so the message is read from the package's table).
check "the package refuses to install over the setup" msiexec_exits_with 1603 /i "$package" /qn
check "its message says which is installed and how to remove it" eval \
  "msiinfo export '$msi' LaunchCondition | grep -qF 'ZOFA Sentrel is installed by its setup program (ZOFASentrelSetup). Remove it first with [NSISSETUP] /S'"
check "the setup's install stays as it was" cmp -s "$folder/Options.ini" build/windows/setup-options-before.ini
check "the refused package registered nothing" fails timeout 60 $wine reg query 'HKLM\Software\ZOFA Sentrel' /v Tray
check "the service still runs" wait_for_state RUNNING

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

# --- The package takes over the settings the setup kept, in the same folder.
check "the package installs after the setup's removal" msiexec_exits_with 0 /i "$package" /qn
check "programs installed by the package" test -f "$folder/ZOFASentrelService.exe" -a -f "$folder/ZOFASentrelConfig.exe" \
  -a -f "$folder/ZOFASentrelTray.exe"
check "the package takes the kept settings as they were" cmp -s "$folder/Options.ini" build/windows/setup-options-before.ini
check "the package gives the kept Options.ini to the system and administrators" [ "$(options_dacl)" = "$administrators_only" ]
check_registration "package: "
check "package: service has no description" [ -z "$(reg_value "$service_key" Description)" ]
for source in ZSRService ZOFASentrelService.exe; do
  source_key="HKLM\\System\\CurrentControlSet\\Services\\EventLog\\Application\\$source"
  check "package: event source $source names the service program" \
    [ "$(reg_value "$source_key" EventMessageFile)" = "C:\\Program Files\\ZOFA Sentrel\\ZOFASentrelService.exe" ]
  check "package: event source $source takes errors, warnings and information" [ "$(reg_value "$source_key" TypesSupported)" = 0x7 ]
done
check "package: tray companion at log-on" [ "$(reg_value "$run_key" "ZOFA Sentrel tray")" = "\"C:\\Program Files\\ZOFA Sentrel\\ZOFASentrelTray.exe\"" ]
# Wine's msiexec resolves ProgramMenuFolder to the installing user's Start
# menu even for a per-machine package; Windows Installer to the common one.
user_start_menu="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"
check "package: Start-menu shortcut (the user's, under Wine)" test -f "$user_start_menu/ZOFA Sentrel configuration.lnk"

# --- The setup refuses to install over the package (found by its upgrade code).
check "the setup refuses to install over the package with exit code 2" exits_with 2 timeout 300 $wine "$setup" /S
check "the setup installed nothing over it" test ! -e "$folder/Uninstall.exe"
check "the package's service still runs" wait_for_state RUNNING

# --- Removal: the service goes, the settings and logs stay.
check "msiexec /x removes the package" msiexec_exits_with 0 /x "$package" /qn
check "package removal: service gone" fails timeout 60 $wine reg query "$service_key"
check "package removal: programs gone" test ! -e "$folder/ZOFASentrelService.exe" -a ! -e "$folder/ZOFASentrelConfig.exe" \
  -a ! -e "$folder/ZOFASentrelTray.exe"
check "package removal: settings kept" cmp -s "$folder/Options.ini" build/windows/setup-options-before.ini
check "package removal: tray log-on entry gone" [ -z "$(reg_value "$run_key" "ZOFA Sentrel tray")" ]
check "package removal: Start-menu shortcut gone" test ! -e "$user_start_menu/ZOFA Sentrel configuration.lnk"

# --- Settings as properties, the deployment's msiexec line.
password='Pr0xy pass;word'
check "msiexec with properties" msiexec_exits_with 0 /i "$package" /qn /l*v 'C:\properties.log' \
  UPLOADURL=http://127.0.0.1/u.php DOWNLOADURL=http://127.0.0.1/d.php SITEID=0421 "UPLOADPROXYPASSWORD=$password"
check "properties: service running" wait_for_state RUNNING
check "properties: the upload address written" grep -qx $'Php=http://127.0.0.1/u.php\r' "$folder/Options.ini"
check "properties: the download address written" grep -qx $'Php=http://127.0.0.1/d.php\r' "$folder/Options.ini"
check "properties: the site number written" grep -qx $'idHeadquarters=0421\r' "$folder/Options.ini"
check "properties: the password stored protected" grep -q '^ProxyPassword=ZSRP1:' "$folder/Options.ini"
check "properties: the password not in the clear" fails grep -qF "$password" "$folder/Options.ini"
check "properties: the keys not given stay" grep -qx $'Format=\\*.upgrade\r' "$folder/Options.ini"
check "properties: only the system and administrators open Options.ini" [ "$(options_dacl)" = "$administrators_only" ]
cp "$folder/Options.ini" build/windows/setup-options-properties.ini
# Windows Installer writes the properties of MsiHiddenProperties as stars;
# Wine's msiexec ignores that list in the one place it writes properties, the
# dump of them all at the log's end ("Property(S): NAME = value"). Nowhere
# else may the password stand: not in the command line's echo, not in an
# action's data, not in what the actions write.
check "properties: the password in no line of the log but Wine's property dump" \
  fails in_log_but_property_dump "$WINEPREFIX/drive_c/properties.log" "$password"
check "properties: the settings action wrote to the log" grep -qF "Settings written to C:\\Program Files\\ZOFA Sentrel\\Options.ini" \
  "$WINEPREFIX/drive_c/properties.log"

# --- The tables: both passwords hidden, HideTarget (0x2000) on every action
# that carries them or the settings.
for package_file in "$msi" build/windows/setup-newer.msi; do
  hidden=$(table_value "$package_file" Property MsiHiddenProperties)
  check "$(basename "$package_file"): both passwords in MsiHiddenProperties" \
    eval '[[ ";$hidden;" == *";UPLOADPROXYPASSWORD;"* && ";$hidden;" == *";DOWNLOADPROXYPASSWORD;"* ]]'
  check "$(basename "$package_file"): no setting name among the secure properties" \
    fails eval 'table_value "$package_file" Property SecureCustomProperties | grep -qE "URL|DIR|PROXY|SITEID|CONFIGFILE"'
  for action in ZsrPrepare ZsrWriteSettings; do
    check "$(basename "$package_file"): $action has HideTarget" hide_target_set "$package_file" "$action"
  done
done

# --- A newer package with no properties changes no setting; a program held
# open is replaced at the next restart (3010), the tray companions end.
hold_programs_open
session_manager='HKLM\System\CurrentControlSet\Control\Session Manager'
timeout 60 $wine reg delete "$session_manager" /v PendingFileRenameOperations /f >/dev/null 2>&1 || true
check "a newer package with a program held open ends with 3010" msiexec_exits_with 3010 /i "$newer_package" /qn
check "newer package: the program held open is replaced at the next restart" eval \
  "timeout 60 $wine reg query '$session_manager' /v PendingFileRenameOperations | grep -qF 'ZOFASentrelConfig.exe'"
kill "$config" 2>/dev/null || true
wait "$config" 2>/dev/null || true
check "newer package: the tray companions of every desktop end" fails program_runs ZOFASentrelTray.exe
check "newer package: no setting changed" cmp -s "$folder/Options.ini" build/windows/setup-options-properties.ini
check "newer package: the newer service program in place" cmp -s "$folder/ZOFASentrelService.exe" \
  build/windows/setup-newer-programs/ZOFASentrelService.exe
check "newer package: service running" wait_for_state RUNNING
check "newer package: the older one removed" [ "$(products_named 'ZOFA Sentrel')" = 1 ]
check "msiexec /x of the newer package" msiexec_exits_with 0 /x "$newer_package" /qn

# --- A folder of one's own, no tray companion, the service not started; a
# newer package then finds both choices, and a refused value rolls it back.
agent="$WINEPREFIX/drive_c/Agent"
check "the package into a chosen folder" msiexec_exits_with 0 /i "$package" /qn 'INSTALLDIR=C:\Agent' TRAY=0 STARTSERVICE=0 \
  SITEID=77
check "chosen folder: programs there" test -f "$agent/ZOFASentrelService.exe"
check "chosen folder: a new Options.ini with the site number" grep -qx $'idHeadquarters=77\r' "$agent/Options.ini"
check "chosen folder: a new Options.ini refuses a fetched file of another size" grep -qx $'CheckSize=2\r' "$agent/Options.ini"
check "chosen folder: the service registered, not started" [ "$(service_state)" = STOPPED ]
check "chosen folder: TRAY=0, no tray companion at log-on" [ -z "$(reg_value "$run_key" "ZOFA Sentrel tray")" ]
check "chosen folder: only the system and administrators open Options.ini" \
  [ "$(timeout 60 $wine build/windows/tests/windows/settings/zsr_print_dacl.exe 'C:\Agent\Options.ini' | tr -d '\r')" = "$administrators_only" ]
cp "$agent/Options.ini" build/windows/setup-options-agent.ini
check "a refused value fails the newer package" msiexec_exits_with 1603 /i "$newer_package" /qn /l*v 'C:\refused.log' \
  UPLOADURL=ftp://127.0.0.1/u.php
check "the log names the refused name" grep -qF 'UPLOADURL: not an address that begins with http:// or https://' \
  "$WINEPREFIX/drive_c/refused.log"
check "refused: the installed version stays" cmp -s "$agent/ZOFASentrelService.exe" build/windows/msi-programs/ZOFASentrelService.exe
check "refused: no setting changed" cmp -s "$agent/Options.ini" build/windows/setup-options-agent.ini
check "refused: the service still registered" [ "$(reg_value "$service_key" Start)" = 0x2 ]
check "the newer package without properties" msiexec_exits_with 0 /i "$newer_package" /qn
check "newer package: into the chosen folder again" cmp -s "$agent/ZOFASentrelService.exe" \
  build/windows/setup-newer-programs/ZOFASentrelService.exe
check "newer package: nothing installed into the default folder" test ! -e "$folder/ZOFASentrelService.exe"
check "newer package: the chosen folder's settings unchanged" cmp -s "$agent/Options.ini" build/windows/setup-options-agent.ini
check "newer package: still no tray companion at log-on" [ -z "$(reg_value "$run_key" "ZOFA Sentrel tray")" ]
check "newer package: STARTSERVICE=0 held for its run only" wait_for_state RUNNING
check "msiexec /x from the chosen folder" msiexec_exits_with 0 /x "$newer_package" /qn
check "chosen folder: settings kept" cmp -s "$agent/Options.ini" build/windows/setup-options-agent.ini

# --- The refused folder, emptied, takes an install.
rm -f "$planted/version.dll"
check "an empty chosen folder takes the programs" exits_with 0 timeout 300 $wine "$setup" /S '/D=C:\Planted'
check "programs installed into the chosen folder" test -f "$planted/ZOFASentrelService.exe"
check "event-log sources name the program in the chosen folder" event_sources_registered 'C:\Planted'
timeout 300 $wine "$planted/Uninstall.exe" /S || true

checks_summary "Windows setup"
