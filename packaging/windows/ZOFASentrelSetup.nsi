; The Windows setup program: the service, the configuration program and the
; tray companion in one folder; registers and starts the service.
; Built by the "setup" target: makensis -DVERSION=... -DPROGRAMS=... -DOUTFILE=...
; -DUPGRADE_CODE=... (the Windows Installer package's, which it refuses to
; install over).
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
!include LogicLib.nsh

!define PRODUCT "ZOFA Sentrel"
!define SERVICE "ZSRService"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\ZOFA Sentrel"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define TRAY_RUN_VALUE "ZOFA Sentrel tray"
; Where the settings live, for both installers; kept with the settings.
!define SETTINGS_KEY "Software\ZOFA Sentrel"
; How long the service's process may take to end after a stop request, in ms.
!define STOP_BOUND_MS 30000
; Where the application event log keeps its sources.
!define EVENTLOG_KEY "SYSTEM\CurrentControlSet\Services\EventLog\Application"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel admin
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "CompanyName" "Kelbrook"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Kelbrook"

Page directory "" "" DirectoryLeave
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; Helpers that both the setup and the uninstaller use ("un." for the latter).
!macro ServiceHelpers un
  ; $R0: 1 when the service is registered, 0 otherwise.
  Function ${un}ServiceRegistered
    StrCpy $R0 0
    System::Call 'advapi32::OpenSCManagerW(p 0, p 0, i 0x1) p.r1'  ; SC_MANAGER_CONNECT
    ${If} $1 != 0
      System::Call 'advapi32::OpenServiceW(p r1, w "${SERVICE}", i 0x4) p.r2'  ; SERVICE_QUERY_STATUS
      ${If} $2 != 0
        StrCpy $R0 1
        System::Call 'advapi32::CloseServiceHandle(p r2)'
      ${EndIf}
      System::Call 'advapi32::CloseServiceHandle(p r1)'
    ${EndIf}
  FunctionEnd

  ; Asks the service to stop and waits, within STOP_BOUND_MS, until it
  ; reports stopped and its process has ended, so its program can be replaced.
  Function ${un}StopServiceAndWait
    System::Call 'advapi32::OpenSCManagerW(p 0, p 0, i 0x1) p.r1'
    ${If} $1 == 0
      Return
    ${EndIf}
    System::Call 'advapi32::OpenServiceW(p r1, w "${SERVICE}", i 0x24) p.r2'  ; SERVICE_STOP | SERVICE_QUERY_STATUS
    ${If} $2 != 0
      ; SERVICE_STATUS_PROCESS: nine DWORDs, the process id is the eighth.
      System::Alloc 36
      Pop $3
      System::Call 'advapi32::QueryServiceStatusEx(p r2, i 0, p r3, i 36, *i .r4) i.r5'
      System::Call '*$3(i, i .r6, i, i, i, i, i, i .r7, i)'
      ${If} $5 != 0
      ${AndIf} $6 != 1  ; not SERVICE_STOPPED
        DetailPrint "Stopping ${SERVICE}"
        ${If} $7 != 0
          System::Call 'kernel32::OpenProcess(i 0x100000, i 0, i r7) p.r8'  ; SYNCHRONIZE
        ${Else}
          StrCpy $8 0
        ${EndIf}
        System::Call 'advapi32::ControlService(p r2, i 1, p r3) i'  ; SERVICE_CONTROL_STOP
        StrCpy $9 0
        ${DoWhile} $9 < ${STOP_BOUND_MS}
          System::Call 'advapi32::QueryServiceStatusEx(p r2, i 0, p r3, i 36, *i .r4) i.r5'
          System::Call '*$3(i, i .r6, i, i, i, i, i, i, i)'
          ${IfThen} $5 == 0 ${|} ${Break} ${|}
          ${IfThen} $6 == 1 ${|} ${Break} ${|}
          Sleep 250
          IntOp $9 $9 + 250
        ${Loop}
        ${If} $8 != 0
          IntOp $9 ${STOP_BOUND_MS} - $9
          ${IfThen} $9 < 0 ${|} StrCpy $9 0 ${|}
          System::Call 'kernel32::WaitForSingleObject(p r8, i r9) i.r5'
          System::Call 'kernel32::CloseHandle(p r8)'
          ${If} $5 != 0
            DetailPrint "${SERVICE} did not end within ${STOP_BOUND_MS} ms"
          ${EndIf}
        ${EndIf}
      ${EndIf}
      System::Free $3
      System::Call 'advapi32::CloseServiceHandle(p r2)'
    ${EndIf}
    System::Call 'advapi32::CloseServiceHandle(p r1)'
  FunctionEnd

  ; Ends the tray companions of every session, so that their program can be
  ; replaced or removed: the one of this session is asked to close (its icon
  ; goes away), the others are ended by process, which only administrators
  ; may do to another user's process. Nothing a user can create or signal
  ; takes part.
  Function ${un}EndTrayCompanions
    StrCpy $9 0
    ${DoWhile} $9 < 20
      FindWindow $1 "ZSRTrayIconWindow"
      ${IfThen} $1 == 0 ${|} ${Break} ${|}
      System::Call 'user32::SendMessageTimeoutW(p r1, i 0x10, p 0, p 0, i 0x2, i 2000, *p .r2)'  ; WM_CLOSE, SMTO_ABORTIFHUNG
      Sleep 250
      IntOp $9 $9 + 1
    ${Loop}
    System::Call 'kernel32::CreateToolhelp32Snapshot(i 2, i 0) p.r1'  ; TH32CS_SNAPPROCESS
    ${If} $1 == -1
      Return
    ${EndIf}
    ; PROCESSENTRY32W: 568 bytes; the process id at 8, the file name at 44.
    System::Alloc 568
    Pop $2
    System::Call '*$2(i 568)'
    System::Call 'kernel32::Process32FirstW(p r1, p r2) i.r3'
    ${DoWhile} $3 != 0
      System::Call '*$2(i, i, i .r4, i, l, i, i, i, i, i, &w260 .r5)'
      ${If} $5 == "ZOFASentrelTray.exe"
        System::Call 'kernel32::OpenProcess(i 0x101001, i 0, i r4) p.r6'  ; TERMINATE | QUERY_LIMITED_INFORMATION | SYNCHRONIZE
        ${If} $6 != 0
          System::Call 'kernel32::QueryFullProcessImageNameW(p r6, i 0, w .r7, *i ${NSIS_MAX_STRLEN}) i.r8'
          ${If} $8 != 0
          ${AndIf} $7 == "$INSTDIR\ZOFASentrelTray.exe"
            System::Call 'kernel32::TerminateProcess(p r6, i 0)'
            System::Call 'kernel32::WaitForSingleObject(p r6, i 5000)'
          ${EndIf}
          System::Call 'kernel32::CloseHandle(p r6)'
        ${EndIf}
      ${EndIf}
      System::Call 'kernel32::Process32NextW(p r1, p r2) i.r3'
    ${Loop}
    System::Free $2
    System::Call 'kernel32::CloseHandle(p r1)'
  FunctionEnd
!macroend
!insertmacro ServiceHelpers ""
!insertmacro ServiceHelpers "un."

; Options.ini holds the proxy passwords: a file kept from an earlier version
; (or the first one the setup wrote) gets the rights Apply gives a new one,
; the system and administrators only. Our own helper sets them, from the
; setup's temporary folder.
Function RestrictSettingsFile
  IfFileExists "$INSTDIR\Options.ini" 0 done
  InitPluginsDir
  File "/oname=$PLUGINSDIR\ZOFASentrelSettingsRights.exe" "${PROGRAMS}/ZOFASentrelSettingsRights.exe"
  DetailPrint "Restricting Options.ini to the system and administrators"
  nsExec::ExecToLog '"$PLUGINSDIR\ZOFASentrelSettingsRights.exe" "$INSTDIR\Options.ini"'
  Pop $0
  ${If} $0 != 0
    MessageBox MB_OK|MB_ICONEXCLAMATION "Options.ini could not be restricted to the system and administrators, so other users may still read it. The details list says why." /SD IDOK
    SetErrorLevel 2
  ${EndIf}
  done:
FunctionEnd

; The settings given on the command line ("/SITEID=0421"), as arguments of
; "ZOFASentrelConfig /set"; empty when none is given.
Var SettingsArguments
; 1 when they do not fit into a string of the setup (NSIS_MAX_STRLEN): none
; is written then, rather than one cut short.
Var SettingsTooLong

; The text on the stack as one argument of a command line, as the programs'
; C runtime reads it: in quotes, a quote inside after a backslash, and the
; backslashes before a quote or the end doubled ("C:\Data\" stays itself).
Function QuoteArgument
  Exch $0
  Push $1
  Push $2
  Push $3
  Push $4
  Push $5
  StrCpy $4 '"'
  StrCpy $1 0
  StrCpy $3 0  ; backslashes just copied
  ${Do}
    StrCpy $2 $0 1 $1
    ${IfThen} $2 == "" ${|} ${ExitDo} ${|}
    ${If} $2 == '"'
      ${For} $5 1 $3
        StrCpy $4 "$4\"
      ${Next}
      StrCpy $4 '$4\"'
      StrCpy $3 0
    ${Else}
      ${If} $2 == "\"
        IntOp $3 $3 + 1
      ${Else}
        StrCpy $3 0
      ${EndIf}
      StrCpy $4 "$4$2"
    ${EndIf}
    IntOp $1 $1 + 1
  ${Loop}
  ${For} $5 1 $3
    StrCpy $4 "$4\"
  ${Next}
  StrCpy $0 '$4"'
  Pop $5
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Exch $0
FunctionEnd

; $6: one argument of the command line; when it is "/NAME=value", adds
; "NAME=value" to $SettingsArguments.
!macro SettingName NAME
  StrLen $7 "/${NAME}="
  StrCpy $8 $6 $7
  ${If} $8 == "/${NAME}="
    StrCpy $8 $6 "" $7
    Push "${NAME}=$8"
    Call QuoteArgument
    Pop $8
    StrLen $7 $6
    StrLen $9 "$SettingsArguments $8"
    ${If} $7 >= ${LONGEST_ARGUMENT}
    ${OrIf} $9 >= ${LONGEST_ARGUMENT}
      StrCpy $SettingsTooLong 1
    ${Else}
      StrCpy $SettingsArguments "$SettingsArguments $8"
    ${EndIf}
  ${EndIf}
!macroend

; The names of "ZOFASentrelConfig /set", each taken as "/NAME=value" (in
; quotes when the value holds blanks), the arguments split by the rules the
; programs read theirs with (CommandLineToArgvW). The process's own command
; line, which $CMDLINE would break up inside System::Call.
!define LONGEST_ARGUMENT 900
Function CollectSettingNames
  StrCpy $SettingsArguments ""
  StrCpy $SettingsTooLong 0
  System::Call 'kernel32::GetCommandLineW() p.r0'
  System::Call 'shell32::CommandLineToArgvW(p r0, *i .r1) p.r0'
  ${If} $0 P= 0
    Return
  ${EndIf}
  StrCpy $2 1
  ${While} $2 < $1
    IntOp $3 $2 * 8
    IntPtrOp $4 $0 + $3
    System::Call '*$4(p .r5)'
    System::Call 'kernel32::lstrcpynW(w .r6, p r5, i ${NSIS_MAX_STRLEN})'
    !insertmacro SettingName UPLOADURL
    !insertmacro SettingName DOWNLOADURL
    !insertmacro SettingName UPLOADDIR
    !insertmacro SettingName DOWNLOADDIR
    !insertmacro SettingName FILEMASK
    !insertmacro SettingName SITEID
    !insertmacro SettingName UPLOAD
    !insertmacro SettingName DOWNLOAD
    !insertmacro SettingName UPLOADPROXY
    !insertmacro SettingName UPLOADPROXYAUTH
    !insertmacro SettingName UPLOADPROXYUSER
    !insertmacro SettingName UPLOADPROXYPASSWORD
    !insertmacro SettingName DOWNLOADPROXY
    !insertmacro SettingName DOWNLOADPROXYAUTH
    !insertmacro SettingName DOWNLOADPROXYUSER
    !insertmacro SettingName DOWNLOADPROXYPASSWORD
    !insertmacro SettingName TEXTFILEFOLDER
    !insertmacro SettingName CHECKSIZE
    !insertmacro SettingName DOWNLOADPROXYFORALL
    !insertmacro SettingName LOGMAXSIZEMB
    !insertmacro SettingName LOGKEEP
    !insertmacro SettingName KEEPARCHIVEDDAYS
    !insertmacro SettingName CONFIGFILE
    IntOp $2 $2 + 1
  ${EndWhile}
  System::Call 'kernel32::LocalFree(p r0)'
FunctionEnd

; The settings given on the command line, written by the configuration
; program's /set before the service starts. A refused value writes none of
; them: the service starts with the settings it had, and the setup ends with
; exit code 2.
Function WriteGivenSettings
  ${If} $SettingsTooLong == 1
    DetailPrint "The settings given on the command line are too long"
    MessageBox MB_OK|MB_ICONEXCLAMATION "The settings given on the command line were not written: together they are longer than ${LONGEST_ARGUMENT} characters. Give them in a prepared file, /CONFIGFILE=..." /SD IDOK
    SetErrorLevel 2
    Return
  ${EndIf}
  ${If} $SettingsArguments == ""
    Return
  ${EndIf}
  DetailPrint "Writing the settings given on the command line"
  nsExec::ExecToStack '"$INSTDIR\ZOFASentrelConfig.exe" /set$SettingsArguments'
  Pop $0
  Pop $1
  ${If} $0 != 0
    DetailPrint "$1"
    MessageBox MB_OK|MB_ICONEXCLAMATION "The settings given on the command line were not written:$\r$\n$1" /SD IDOK
    SetErrorLevel 2
  ${EndIf}
FunctionEnd

; The first settings of a new install: a fetched file whose length is not
; the one its list gives is refused (CheckSize=2), since a cut file taken as
; whole would be confirmed and lost. An Options.ini already there, kept from
; an earlier install or put there beforehand, is never touched.
Function WriteFirstSettings
  IfFileExists "$INSTDIR\Options.ini" done
  DetailPrint "Writing the first Options.ini"
  WriteINIStr "$INSTDIR\Options.ini" "Download" "CheckSize" "2"
  done:
FunctionEnd

Function .onInit
  SetRegView 64
  SetShellVarContext all
  ; The Windows Installer package of this product, found by its upgrade code:
  ; two installers would own one folder and one service.
  System::Call 'msi::MsiEnumRelatedProductsW(w "{${UPGRADE_CODE}}", i 0, i 0, w .r1) i.r0'
  ${If} $0 == 0
    MessageBox MB_OK|MB_ICONSTOP "ZOFA Sentrel is installed from its Windows Installer package. Remove it first in Add/Remove Programs, or with msiexec /x $1 /qn, which keeps the settings and the logs; then run this setup, which takes them over in the same folder." /SD IDOK
    SetErrorLevel 2
    Quit
  ${EndIf}
  ; Without an install of its own, the folder where the package kept the
  ; settings, unless another was chosen with /D=.
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ReadRegStr $1 HKLM "${SETTINGS_KEY}" "InstallDir"
  ${If} $0 == ""
  ${AndIf} $1 != ""
  ${AndIf} $INSTDIR == "$PROGRAMFILES64\${PRODUCT}"
    StrCpy $INSTDIR $1
    StrCpy $2 $INSTDIR 1 -1
    ${IfThen} $2 == "\" ${|} StrCpy $INSTDIR $INSTDIR -1 ${|}
  ${EndIf}
  Call CollectSettingNames
FunctionEnd

; $R0: 1 when $INSTDIR may take the programs: missing, empty, or our own
; install (the folder the Add/Remove Programs entry names, the folder either
; installer keeps the settings in, or the default folder in Program Files,
; which only administrators can fill). Any other folder may hold files a
; user planted: the service, as the system account, would load DLLs and read
; settings from there.
Function ChosenFolderUsable
  StrCpy $R0 1
  IfFileExists "$INSTDIR\*.*" 0 done
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  StrCmp $0 "$INSTDIR" done
  ReadRegStr $0 HKLM "${SETTINGS_KEY}" "InstallDir"
  StrCmp $0 "$INSTDIR" done
  StrCmp $0 "$INSTDIR\" done
  StrCmp "$PROGRAMFILES64\${PRODUCT}" "$INSTDIR" done
  FindFirst $1 $2 "$INSTDIR\*.*"
  ${DoWhile} $2 != ""
    ${If} $2 != "."
    ${AndIf} $2 != ".."
      StrCpy $R0 0
      ${Break}
    ${EndIf}
    FindNext $1 $2
  ${Loop}
  FindClose $1
  done:
FunctionEnd

!define FOLDER_REFUSED "The folder $INSTDIR already holds files that are not an installation of ${PRODUCT}. Choose an empty folder."

Function DirectoryLeave
  Call ChosenFolderUsable
  ${If} $R0 == 0
    MessageBox MB_OK|MB_ICONSTOP "${FOLDER_REFUSED}"
    Abort
  ${EndIf}
FunctionEnd

; Enables a privilege of the setup's own token (administrators hold them).
!macro EnablePrivilege NAME
  System::Call 'advapi32::OpenProcessToken(p -1, i 0x28, *p .r1) i.r0'  ; TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY
  ${If} $0 != 0
    System::Call 'advapi32::LookupPrivilegeValueW(p 0, w "${NAME}", *l .r2) i.r0'
    System::Call '*(i 1, l r2, i 2) p.r3'  ; one privilege, SE_PRIVILEGE_ENABLED
    System::Call 'advapi32::AdjustTokenPrivileges(p r1, i 0, p r3, i 0, p 0, p 0) i.r0'
    System::Free $3
    System::Call 'kernel32::CloseHandle(p r1)'
  ${EndIf}
!macroend

; Makes Administrators the owner of $R1 and gives it the security of $R2
; (SDDL); $R0: 0 or the system's error number. The owner is taken first, so
; that a folder whose creator shut administrators out can still be reset.
Function SetOwnerAndRights
  System::Call 'advapi32::ConvertStringSecurityDescriptorToSecurityDescriptorW(w R2, i 1, *p .r4, p 0) i.r0'
  ${If} $0 == 0
    StrCpy $R0 1336  ; ERROR_INVALID_ACL
    Return
  ${EndIf}
  System::Call 'advapi32::GetSecurityDescriptorOwner(p r4, *p .r5, *i .r6)'
  System::Call 'advapi32::GetSecurityDescriptorDacl(p r4, *i .r6, *p .r7, *i .r6)'
  System::Call 'advapi32::SetNamedSecurityInfoW(w R1, i 1, i 0x1, p r5, p 0, p 0, p 0) i.R0'  ; OWNER
  ${If} $R0 == 0
    ; DACL, and either PROTECTED (0x80000000) or UNPROTECTED (0x20000000)
    System::Call 'advapi32::SetNamedSecurityInfoW(w R1, i 1, i R3, p 0, p 0, p r7, p 0) i.R0'
  ${EndIf}
  System::Call 'kernel32::LocalFree(p r4)'
FunctionEnd

; Program Files' usual rights, also where another folder was chosen:
; administrators and the system write, users read and run; owner
; Administrators. Whatever the folder holds keeps only the inherited rights.
; A failure stops the setup.
!define FOLDER_RIGHTS "O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)"
!define INHERITED_ONLY "O:BAD:"
Function SecureInstallFolder
  !insertmacro EnablePrivilege "SeTakeOwnershipPrivilege"
  !insertmacro EnablePrivilege "SeRestorePrivilege"
  StrCpy $R1 "$INSTDIR"
  StrCpy $R2 "${FOLDER_RIGHTS}"
  StrCpy $R3 0x80000004
  Call SetOwnerAndRights
  ${If} $R0 == 0
    FindFirst $8 $9 "$INSTDIR\*.*"
    ${DoWhile} $9 != ""
      ${If} $9 != "."
      ${AndIf} $9 != ".."
        StrCpy $R1 "$INSTDIR\$9"
        StrCpy $R2 "${INHERITED_ONLY}"
        StrCpy $R3 0x20000004
        Call SetOwnerAndRights
        ${IfThen} $R0 != 0 ${|} ${Break} ${|}
      ${EndIf}
      FindNext $8 $9
    ${Loop}
    FindClose $8
  ${EndIf}
  ${If} $R0 != 0
    MessageBox MB_OK|MB_ICONSTOP "The rights of $R1 could not be set (error $R0). The setup stops." /SD IDOK
    Abort
  ${EndIf}
FunctionEnd

; The event-log sources the service writes under ("ZSRService" and its
; program's file name), with the service program's message table, so Event
; Viewer shows each entry's text under its number.
!macro RegisterEventSource SOURCE
  WriteRegExpandStr HKLM "${EVENTLOG_KEY}\${SOURCE}" "EventMessageFile" "$INSTDIR\ZOFASentrelService.exe"
  WriteRegDWORD HKLM "${EVENTLOG_KEY}\${SOURCE}" "TypesSupported" 7
!macroend

; A program file still held open (a configuration window left running) is
; put beside it and takes its name when Windows restarts.
!macro InstallProgram NAME
  ClearErrors
  Delete "$INSTDIR\${NAME}"
  ${If} ${Errors}
    File "/oname=${NAME}.new" "${PROGRAMS}/${NAME}"
    Rename /REBOOTOK "$INSTDIR\${NAME}.new" "$INSTDIR\${NAME}"
    DetailPrint "${NAME} is in use: it is replaced when Windows restarts"
  ${Else}
    File "${PROGRAMS}/${NAME}"
  ${EndIf}
!macroend

Section "Install"
  ; Also for a silent setup, whose folder comes from /D=.
  Call ChosenFolderUsable
  ${If} $R0 == 0
    MessageBox MB_OK|MB_ICONSTOP "${FOLDER_REFUSED}" /SD IDOK
    Abort
  ${EndIf}
  ; An upgrade: the running programs must end before they are replaced.
  Call StopServiceAndWait
  Call EndTrayCompanions

  SetOutPath "$INSTDIR"
  Call SecureInstallFolder
  ; Options.ini and the logs are never shipped: an upgrade keeps them.
  !insertmacro InstallProgram ZOFASentrelService.exe
  !insertmacro InstallProgram ZOFASentrelConfig.exe
  !insertmacro InstallProgram ZOFASentrelTray.exe
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  Call WriteFirstSettings
  Call RestrictSettingsFile
  Call WriteGivenSettings
  WriteRegStr HKLM "${SETTINGS_KEY}" "InstallDir" "$INSTDIR"

  CreateShortcut "$SMPROGRAMS\ZOFA Sentrel configuration.lnk" "$INSTDIR\ZOFASentrelConfig.exe"
  WriteRegStr HKLM "${RUN_KEY}" "${TRAY_RUN_VALUE}" '"$INSTDIR\ZOFASentrelTray.exe"'

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Kelbrook"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" '"$INSTDIR\ZOFASentrelConfig.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1

  ; On every run: an upgrade finds the service registered and runs no /install.
  !insertmacro RegisterEventSource "${SERVICE}"
  !insertmacro RegisterEventSource "ZOFASentrelService.exe"

  Call ServiceRegistered
  ${If} $R0 == 0
    DetailPrint "Registering ${SERVICE}"
    ExecWait '"$INSTDIR\ZOFASentrelService.exe" /install /silent' $0
  ${EndIf}
  DetailPrint "Starting ${SERVICE}"
  System::Call 'advapi32::OpenSCManagerW(p 0, p 0, i 0x1) p.r1'
  ${If} $1 != 0
    System::Call 'advapi32::OpenServiceW(p r1, w "${SERVICE}", i 0x10) p.r2'  ; SERVICE_START
    ${If} $2 != 0
      System::Call 'advapi32::StartServiceW(p r2, i 0, p 0) i.r3'
      System::Call 'advapi32::CloseServiceHandle(p r2)'
    ${EndIf}
    System::Call 'advapi32::CloseServiceHandle(p r1)'
  ${EndIf}

  ; Started by the Run key at each user's log-on, as that user: started from
  ; here it would run with the setup's administrator rights.
  DetailPrint "The tray companion starts at the next log-on"
  ${If} ${RebootFlag}
    MessageBox MB_OK|MB_ICONINFORMATION "Some programs were in use and are replaced when Windows restarts." /SD IDOK
  ${EndIf}
SectionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Section "Uninstall"
  Call un.StopServiceAndWait
  Call un.ServiceRegistered
  ${If} $R0 == 1
    DetailPrint "Removing ${SERVICE}"
    ExecWait '"$INSTDIR\ZOFASentrelService.exe" /uninstall /silent' $0
  ${EndIf}
  Call un.EndTrayCompanions

  Delete "$INSTDIR\ZOFASentrelService.exe"
  Delete "$INSTDIR\ZOFASentrelConfig.exe"
  Delete "$INSTDIR\ZOFASentrelTray.exe"
  ; Left by an upgrade while a program was held open, before a restart.
  Delete "$INSTDIR\ZOFASentrelService.exe.new"
  Delete "$INSTDIR\ZOFASentrelConfig.exe.new"
  Delete "$INSTDIR\ZOFASentrelTray.exe.new"
  Delete "$INSTDIR\ZSRService.state"
  Delete "$INSTDIR\Uninstall.exe"
  Delete "$SMPROGRAMS\ZOFA Sentrel configuration.lnk"
  DeleteRegValue HKLM "${RUN_KEY}" "${TRAY_RUN_VALUE}"
  DeleteRegKey HKLM "${EVENTLOG_KEY}\${SERVICE}"
  DeleteRegKey HKLM "${EVENTLOG_KEY}\ZOFASentrelService.exe"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"

  ; The settings and the logs stay unless the user asks otherwise; /S keeps them.
  MessageBox MB_YESNO|MB_ICONQUESTION "Also remove the settings (Options.ini) and the logs?" /SD IDNO IDNO keep
    Delete "$INSTDIR\Options.ini"
    Delete "$INSTDIR\Upload.log"
    Delete "$INSTDIR\Download.log"
    Delete "$INSTDIR\Error.log"
    DeleteRegKey HKLM "${SETTINGS_KEY}"
  keep:
  RMDir "$INSTDIR"
SectionEnd
