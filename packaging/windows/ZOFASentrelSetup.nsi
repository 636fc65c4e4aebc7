; The Windows setup program: the service, the configuration program and the
; tray companion in one folder; registers and starts the service.
; Built by the "setup" target: makensis -DVERSION=... -DPROGRAMS=... -DOUTFILE=...
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
!include LogicLib.nsh

!define PRODUCT "ZOFA Sentrel"
!define SERVICE "ZSRService"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\ZOFA Sentrel"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define TRAY_RUN_VALUE "ZOFA Sentrel tray"
; How long the service's process may take to end after a stop request, in ms.
!define STOP_BOUND_MS 30000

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

Page directory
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

  ; Ends the tray companion of this session (closing its icon window ends
  ; it), so that its program can be replaced or removed.
  Function ${un}CloseTrayCompanions
    StrCpy $9 0
    ${DoWhile} $9 < 20
      FindWindow $1 "ZSRTrayIconWindow"
      ${IfThen} $1 == 0 ${|} ${Break} ${|}
      System::Call 'user32::SendMessageTimeoutW(p r1, i 0x10, p 0, p 0, i 0x2, i 2000, *p .r2)'  ; WM_CLOSE, SMTO_ABORTIFHUNG
      Sleep 250
      IntOp $9 $9 + 1
    ${Loop}
  FunctionEnd
!macroend
!insertmacro ServiceHelpers ""
!insertmacro ServiceHelpers "un."

; Options.ini holds the proxy passwords: a file kept from an earlier version
; gets the rights Apply gives a new one, the system and administrators only.
; Our own helper sets them, from the setup's temporary folder.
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

Function .onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Section "Install"
  ; An upgrade: the running programs must end before they are replaced.
  Call StopServiceAndWait
  Call CloseTrayCompanions

  SetOutPath "$INSTDIR"
  ; Program Files' usual rights also where another folder was chosen:
  ; administrators and the system write, users read and run.
  nsExec::Exec '"$SYSDIR\icacls.exe" "$INSTDIR" /inheritance:r /grant:r *S-1-5-32-544:(OI)(CI)F *S-1-5-18:(OI)(CI)F *S-1-5-32-545:(OI)(CI)RX'
  Pop $0
  ; Options.ini and the logs are never shipped: an upgrade keeps them.
  File "${PROGRAMS}/ZOFASentrelService.exe"
  File "${PROGRAMS}/ZOFASentrelConfig.exe"
  File "${PROGRAMS}/ZOFASentrelTray.exe"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  Call RestrictSettingsFile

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

  ; Once now; at every log-on through the Run key.
  Exec '"$INSTDIR\ZOFASentrelTray.exe"'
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
  Call un.CloseTrayCompanions

  Delete "$INSTDIR\ZOFASentrelService.exe"
  Delete "$INSTDIR\ZOFASentrelConfig.exe"
  Delete "$INSTDIR\ZOFASentrelTray.exe"
  Delete "$INSTDIR\ZSRService.state"
  Delete "$INSTDIR\Uninstall.exe"
  Delete "$SMPROGRAMS\ZOFA Sentrel configuration.lnk"
  DeleteRegValue HKLM "${RUN_KEY}" "${TRAY_RUN_VALUE}"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"

  ; The settings and the logs stay unless the user asks otherwise; /S keeps them.
  MessageBox MB_YESNO|MB_ICONQUESTION "Also remove the settings (Options.ini) and the logs?" /SD IDNO IDNO keep
    Delete "$INSTDIR\Options.ini"
    Delete "$INSTDIR\Upload.log"
    Delete "$INSTDIR\Download.log"
    Delete "$INSTDIR\Error.log"
  keep:
  RMDir "$INSTDIR"
SectionEnd
