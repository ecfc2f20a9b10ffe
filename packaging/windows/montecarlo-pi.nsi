; The program's installer for Windows (NSIS 3, makensis -INPUTCHARSET UTF8; CMakeLists.txt beside
; this file passes the defines). It installs for every user of the machine into Program Files,
; adds a Start-menu shortcut and an entry in Windows' list of installed apps, and writes an
; uninstaller that takes all of it away again. /S installs and uninstalls silently. Setup run again
; upgrades the program in its own folder, or moves it to another one chosen. A running program is
; neither replaced nor removed, and nothing else is changed then: asked, the user closes it and
; retries, or cancels (status 1); silent, setup and the uninstaller end with status 2.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "FileFunc.nsh"

!define NAME "Монте-Карло"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP_ID}"

Name "${NAME}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Monte-Carlo Pi"
; An installed copy is upgraded in its own folder, wherever the user put it (the installer is a
; 64-bit program, so this reads the registry's 64-bit view, where the entry is).
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
Icon "${ICON}"
UninstallIcon "${ICON}"
ShowInstDetails nevershow
ShowUninstDetails nevershow
; A file that cannot be written stops the installer rather than being skipped without a word.
AllowSkipFiles off

VIProductVersion "${VERSION4}"
VIAddVersionKey /LANG=0 "ProductName" "${NAME}"
VIAddVersionKey /LANG=0 "FileDescription" "${NAME}: setup"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "LegalCopyright" "MIT licence"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; Per machine: the shortcut in every user's Start menu, the registry's 64-bit view.
Function .onInit
    SetShellVarContext all
    SetRegView 64
FunctionEnd

Function un.onInit
    SetShellVarContext all
    SetRegView 64
FunctionEnd

; Asked when the program's file in $INSTDIR could not be replaced or deleted. Windows holds the file
; of a running program as its image and lets nobody write or delete it, whoever runs it and in
; whichever session, so the failed write itself tells that the program runs: a look for its
; window would miss a copy that another user runs and take a portable copy run from elsewhere for
; this one. Returns when the user has closed it and asks to retry; otherwise ends the installer or
; uninstaller, with status 1 for the user's Cancel and 2 when silent, nothing yet changed.
!macro ASK_TO_CLOSE_PROGRAM un action
Function ${un}AskToCloseProgram
    DetailPrint "Waiting for ${NAME} to be closed"
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
        "${NAME} is running, and it cannot be ${action} while it runs.$\n$\nClose its window, then press Retry. Cancel leaves the program as it is." \
        /SD IDCANCEL IDRETRY retry
    IfSilent 0 cancelled
    SetErrorLevel 2
    Quit
  cancelled:
    SetErrorLevel 1
    Quit
  retry:
FunctionEnd
!macroend
!insertmacro ASK_TO_CLOSE_PROGRAM "" "updated"
!insertmacro ASK_TO_CLOSE_PROGRAM "un." "removed"

Section
    ; A copy installed in another folder moves here, so that the entry never lists one copy and
    ; orphans another: its program goes first, before anything is written (while it runs, it
    ; cannot be deleted), and the rest of it once this copy is in place.
    ReadRegStr $R9 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    StrCmp $R9 "" here
    StrCmp $R9 $INSTDIR here
  former_program:
    IfFileExists "$R9\montecarlo-pi.exe" 0 here
    ClearErrors
    Delete "$R9\montecarlo-pi.exe"
    IfErrors 0 here
    Call AskToCloseProgram
    Goto former_program
  here:
    SetOutPath "$INSTDIR"
    ; The program first: while it runs it cannot be written, and nothing else has been touched yet.
  program:
    ClearErrors
    SetOverwrite try
    File "/oname=montecarlo-pi.exe" "${PROGRAM}"
    SetOverwrite on
    IfErrors 0 written
    Call AskToCloseProgram
    Goto program
  written:
    File "/oname=LICENSE.txt" "${LICENSE}"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateShortcut "$SMPROGRAMS\${NAME}.lnk" "$INSTDIR\montecarlo-pi.exe"

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\montecarlo-pi.exe,0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0 ; in KB

    ; The former folder's remains, unless it is this folder under another name, where the
    ; program just written now stands.
    StrCmp $R9 "" moved
    IfFileExists "$R9\montecarlo-pi.exe" moved
    Delete "$R9\LICENSE.txt"
    Delete "$R9\uninstall.exe"
    RMDir "$R9"
  moved:
SectionEnd

Section "Uninstall"
    ; The program first: while it runs it cannot be deleted, and nothing else has gone yet.
  program:
    IfFileExists "$INSTDIR\montecarlo-pi.exe" 0 deleted
    ClearErrors
    Delete "$INSTDIR\montecarlo-pi.exe"
    IfErrors 0 deleted
    Call un.AskToCloseProgram
    Goto program
  deleted:
    Delete "$SMPROGRAMS\${NAME}.lnk"
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
