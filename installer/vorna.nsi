; The setup program: VORNA for one user, without administrator rights, in the user's local
; programs folder (the filter writes its settings beside itself, which a per-machine
; folder would not allow). Built by installer/CMakeLists.txt, which defines VERSION,
; VERSION_QUAD, PUBLISHER, HOME_PAGE, VORNA_EXE, NARVEL_EXE, ICON and OUTFILE.
;
; Upgrade: a filter that runs is ended with `VORNA.exe /quit` (the mail client stays
; pointed at it), the programs are replaced, the filter is started again. Every other
; file of the folder (settings, safe addresses, learned data, logs) stays as it is.
; Uninstall: `VORNA.exe /restore` gives the mail client its real servers back first; when
; it cannot, nothing is removed.

Unicode true
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include MUI2.nsh
!include LogicLib.nsh
!include nsDialogs.nsh

!define PRODUCT "VORNA"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define SHORTCUTS "$SMPROGRAMS\${PRODUCT}"
; Exit statuses of VORNA.exe /quit and /restore (filter/app/setup_modes.h).
!define QUIT_FILTER_ENDED 1
!define RESTORE_EVERY_ACCOUNT_BACK 0
!define RESTORE_FILTER_STILL_RUNS 2

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION_QUAD}"
VIFileVersion "${VERSION_QUAD}"

Var RestartFilter   ; 1 when setup ended a running filter, which it starts again
Var KeepData        ; uninstall: 1 keeps settings and learned data
Var KeepDataBox

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
; The details of what was done stay on screen until the user goes on.
!define MUI_FINISHPAGE_NOAUTOCLOSE
!define MUI_UNFINISHPAGE_NOAUTOCLOSE
!define MUI_LANGDLL_ALWAYSSHOW
; Asked before any language is chosen: in both.
!define MUI_LANGDLL_WINDOWTITLE "Language / Lingua"
!define MUI_LANGDLL_INFO "Please select a language.$\r$\nScegliere la lingua."
!define MUI_LANGDLL_REGISTRY_ROOT HKCU
!define MUI_LANGDLL_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MUI_LANGDLL_REGISTRY_VALUENAME "InstallerLanguage"

!define MUI_WELCOMEPAGE_TEXT "$(WelcomeText)"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "$(StartNow)"
!define MUI_FINISHPAGE_RUN_FUNCTION StartWhenSetupEnds
!define MUI_PAGE_CUSTOMFUNCTION_SHOW FinishPageShown
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
UninstPage custom un.KeepDataPage un.KeepDataPageLeave
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_UNPAGE_FINISH

!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Italian"
!insertmacro MUI_RESERVEFILE_LANGDLL

VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "${PRODUCT} Setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "${PUBLISHER}"

; The texts of this setup program in both languages.
LangString WelcomeText ${LANG_ENGLISH} "Setup will install VORNA, the spam filter for your POP3 mail, for you alone, in your own programs folder: no administrator rights are needed.$\r$\n$\r$\nIf VORNA is running, setup ends it and starts it again. Your settings, safe addresses and what VORNA has learned are kept.$\r$\n$\r$\nClick Next to continue."
LangString WelcomeText ${LANG_ITALIAN} "Questo programma installerà VORNA, il filtro antispam per la posta POP3, solo per te, nella tua cartella dei programmi: non servono diritti di amministratore.$\r$\n$\r$\nSe VORNA è in esecuzione, l'installazione lo chiude e lo riavvia. Impostazioni, indirizzi sicuri e ciò che VORNA ha appreso vengono conservati.$\r$\n$\r$\nPer proseguire, seleziona 'Avanti'."
LangString ProgramSection ${LANG_ENGLISH} "VORNA (required)"
LangString ProgramSection ${LANG_ITALIAN} "VORNA (necessario)"
LangString ProgramSectionInfo ${LANG_ENGLISH} "The mail filter VORNA.exe, its updater Narvel.exe and the Start menu shortcuts."
LangString ProgramSectionInfo ${LANG_ITALIAN} "Il filtro della posta VORNA.exe, il suo programma di aggiornamento Narvel.exe e i collegamenti nel menu Start."
LangString LogonSection ${LANG_ENGLISH} "Start at logon"
LangString LogonSection ${LANG_ITALIAN} "Avvio all'accesso"
LangString LogonSectionInfo ${LANG_ENGLISH} "VORNA starts when you log on to Windows, so every message you fetch is filtered."
LangString LogonSectionInfo ${LANG_ITALIAN} "VORNA parte quando accedi a Windows, così ogni messaggio scaricato viene filtrato."
LangString StartNow ${LANG_ENGLISH} "Start VORNA now"
LangString StartNow ${LANG_ITALIAN} "Avvia VORNA adesso"
LangString UninstallShortcut ${LANG_ENGLISH} "Uninstall VORNA"
LangString UninstallShortcut ${LANG_ITALIAN} "Disinstalla VORNA"
LangString EndingFilter ${LANG_ENGLISH} "Ending the running VORNA (the mail accounts stay as they are)..."
LangString EndingFilter ${LANG_ITALIAN} "Chiusura di VORNA in esecuzione (gli account di posta restano come sono)..."
LangString FilterWillNotEnd ${LANG_ENGLISH} "VORNA is running and could not be ended, so it has not been updated.$\r$\nEnd it from the Task Manager and run setup again."
LangString FilterWillNotEnd ${LANG_ITALIAN} "VORNA è in esecuzione e non è stato possibile chiuderlo, quindi non è stato aggiornato.$\r$\nChiuderlo dal Task Manager ed eseguire di nuovo l'installazione."
LangString Restoring ${LANG_ENGLISH} "Giving the mail client its real POP3 servers back..."
LangString Restoring ${LANG_ITALIAN} "Ripristino dei server POP3 reali nel programma di posta..."
LangString RestoreFailed ${LANG_ENGLISH} "The mail client's accounts could not all be given back their real POP3 servers, so VORNA has not been removed: without it those accounts would receive no mail.$\r$\n$\r$\nVORNA.LOG in $INSTDIR names them. Set the real POP3 server and port of each in the mail client, then uninstall VORNA again."
LangString RestoreFailed ${LANG_ITALIAN} "Non è stato possibile ripristinare i server POP3 reali di tutti gli account del programma di posta, quindi VORNA non è stato rimosso: senza VORNA quegli account non riceverebbero posta.$\r$\n$\r$\nVORNA.LOG in $INSTDIR li elenca. Impostare nel programma di posta il server POP3 reale e la porta di ciascuno, poi disinstallare di nuovo VORNA."
LangString FilterDidNotEnd ${LANG_ENGLISH} "VORNA is running and could not be ended, so it has not been removed.$\r$\nEnd it from the Task Manager and uninstall VORNA again."
LangString FilterDidNotEnd ${LANG_ITALIAN} "VORNA è in esecuzione e non è stato possibile chiuderlo, quindi non è stato rimosso.$\r$\nChiuderlo dal Task Manager e disinstallare di nuovo VORNA."
LangString ProgramMissing ${LANG_ENGLISH} "VORNA.exe is missing from $INSTDIR, so the mail client's accounts cannot be given back their real POP3 servers.$\r$\nRemove VORNA anyway?"
LangString ProgramMissing ${LANG_ITALIAN} "VORNA.exe non si trova in $INSTDIR, quindi non è possibile ripristinare i server POP3 reali degli account di posta.$\r$\nRimuovere comunque VORNA?"
LangString NothingUpdated ${LANG_ENGLISH} "VORNA could not be ended: nothing was updated."
LangString NothingUpdated ${LANG_ITALIAN} "Non è stato possibile chiudere VORNA: nulla è stato aggiornato."
LangString NothingRemoved ${LANG_ENGLISH} "Nothing was removed."
LangString NothingRemoved ${LANG_ITALIAN} "Nulla è stato rimosso."
LangString KeepDataTitle ${LANG_ENGLISH} "Settings and learned data"
LangString KeepDataTitle ${LANG_ITALIAN} "Impostazioni e dati appresi"
LangString KeepDataSubtitle ${LANG_ENGLISH} "Choose whether to keep what VORNA has stored."
LangString KeepDataSubtitle ${LANG_ITALIAN} "Scegliere se conservare ciò che VORNA ha memorizzato."
LangString KeepDataText ${LANG_ENGLISH} "VORNA keeps its settings and accounts (VORNA.INI), your safe addresses (VORNA.TXT) and what it has learned from your mail in its folder:$\r$\n$INSTDIR$\r$\n$\r$\nKept, they serve VORNA again when you install it later."
LangString KeepDataText ${LANG_ITALIAN} "VORNA conserva nella sua cartella le impostazioni e gli account (VORNA.INI), gli indirizzi sicuri (VORNA.TXT) e ciò che ha appreso dalla posta:$\r$\n$INSTDIR$\r$\n$\r$\nSe li conservi, VORNA li userà di nuovo quando lo reinstallerai."
LangString KeepDataCheck ${LANG_ENGLISH} "Keep my settings, safe addresses and learned data"
LangString KeepDataCheck ${LANG_ITALIAN} "Conserva impostazioni, indirizzi sicuri e dati appresi"

; Waits up to ten seconds until the file can be written: an ended program's image is
; let go of a moment after its process.
!macro WaitUntilWritable FILE
  Push $R0
  Push $R1
  StrCpy $R0 0
  ${Do}
    ClearErrors
    FileOpen $R1 "${FILE}" a
    ${IfNot} ${Errors}
      FileClose $R1
      ${Break}
    ${EndIf}
    IntOp $R0 $R0 + 1
    ${If} $R0 > 50
      ${Break}
    ${EndIf}
    Sleep 200
  ${Loop}
  Pop $R1
  Pop $R0
!macroend

; The uninstaller's shortcut in either language.
!macro DeleteUninstallShortcuts
  Delete "${SHORTCUTS}\Uninstall VORNA.lnk"
  Delete "${SHORTCUTS}\Disinstalla VORNA.lnk"
!macroend

Section "$(ProgramSection)" SecProgram
  SectionIn RO
  SetOutPath "$INSTDIR"
  StrCpy $RestartFilter 0
  ${If} ${FileExists} "$INSTDIR\VORNA.exe"
    DetailPrint "$(EndingFilter)"
    ClearErrors
    ExecWait '"$INSTDIR\VORNA.exe" /quit' $0
    ${If} ${Errors}
    ${OrIf} $0 > ${QUIT_FILTER_ENDED}
      MessageBox MB_OK|MB_ICONSTOP "$(FilterWillNotEnd)" /SD IDOK
      Abort "$(NothingUpdated)"
    ${EndIf}
    ${If} $0 == ${QUIT_FILTER_ENDED}
      StrCpy $RestartFilter 1
    ${EndIf}
    !insertmacro WaitUntilWritable "$INSTDIR\VORNA.exe"
  ${EndIf}

  ; Only the programs are written: what the filter keeps beside them stays.
  File "/oname=VORNA.exe" "${VORNA_EXE}"
  File "/oname=Narvel.exe" "${NARVEL_EXE}"
  WriteUninstaller "$INSTDIR\Uninstall.exe"

  CreateDirectory "${SHORTCUTS}"
  ; An install in the other language named the uninstaller's shortcut otherwise.
  !insertmacro DeleteUninstallShortcuts
  CreateShortcut "${SHORTCUTS}\VORNA.lnk" "$INSTDIR\VORNA.exe"
  CreateShortcut "${SHORTCUTS}\$(UninstallShortcut).lnk" "$INSTDIR\Uninstall.exe"

  ; The user's list of installed apps.
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\VORNA.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "URLInfoAbout" "${HOME_PAGE}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  ; The uninstaller speaks the language chosen here (in silent mode too).
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallerLanguage" "$LANGUAGE"
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  SectionGetSize ${SecProgram} $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "$(LogonSection)" SecLogon
  WriteRegStr HKCU "${RUN_KEY}" "${PRODUCT}" '"$INSTDIR\VORNA.exe"'
SectionEnd

Section "-AfterTheFiles"
  ${IfNot} ${SectionIsSelected} ${SecLogon}
    DeleteRegValue HKCU "${RUN_KEY}" "${PRODUCT}"
  ${EndIf}
  ; The filter that the upgrade ended runs again, in silent mode too.
  ${If} $RestartFilter == 1
    Exec '"$INSTDIR\VORNA.exe"'
  ${EndIf}
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecProgram} "$(ProgramSectionInfo)"
  !insertmacro MUI_DESCRIPTION_TEXT ${SecLogon} "$(LogonSectionInfo)"
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Function .onInit
  !insertmacro MUI_LANGDLL_DISPLAY
  ; An installed VORNA whose start at logon was turned off keeps it off.
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ReadRegStr $1 HKCU "${RUN_KEY}" "${PRODUCT}"
  ${If} $0 != ""
  ${AndIf} $1 == ""
    SectionSetFlags ${SecLogon} 0
  ${EndIf}
FunctionEnd

Function FinishPageShown
  ; The upgrade has started the filter already: a second start would only be refused.
  ${If} $RestartFilter == 1
    ShowWindow $mui.FinishPage.Run 0
  ${EndIf}
FunctionEnd

Function StartWhenSetupEnds
  ${If} $RestartFilter != 1
    Exec '"$INSTDIR\VORNA.exe"'
  ${EndIf}
FunctionEnd

; ---------------------------------------------------------------- uninstaller

Function un.onInit
  !insertmacro MUI_UNGETLANGUAGE
  StrCpy $KeepData 1
FunctionEnd

Function un.KeepDataPage
  !insertmacro MUI_HEADER_TEXT "$(KeepDataTitle)" "$(KeepDataSubtitle)"
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateLabel} 0 0 100% 60u "$(KeepDataText)"
  Pop $0
  ${NSD_CreateCheckbox} 0 70u 100% 12u "$(KeepDataCheck)"
  Pop $KeepDataBox
  ${If} $KeepData == 1
    ${NSD_Check} $KeepDataBox
  ${EndIf}
  nsDialogs::Show
FunctionEnd

Function un.KeepDataPageLeave
  ${NSD_GetState} $KeepDataBox $KeepData
  ${If} $KeepData != ${BST_CHECKED}
    StrCpy $KeepData 0
  ${Else}
    StrCpy $KeepData 1
  ${EndIf}
FunctionEnd

; Deletes a program file, waiting a moment for a process that has just ended.
!macro DeleteProgram FILE
  !insertmacro WaitUntilWritable "${FILE}"
  Delete "${FILE}"
!macroend

Section "Uninstall"
  ; Before anything is removed, the mail client gets its real servers back: a running
  ; filter through its control command, then the restore from VORNA.INI, checked.
  ${IfNot} ${FileExists} "$INSTDIR\VORNA.exe"
    MessageBox MB_YESNO|MB_ICONEXCLAMATION "$(ProgramMissing)" /SD IDNO IDYES remove
    Abort "$(NothingRemoved)"
  ${EndIf}
  DetailPrint "$(Restoring)"
  ClearErrors
  ExecWait '"$INSTDIR\VORNA.exe" /restore' $0
  ${If} $0 == ${RESTORE_FILTER_STILL_RUNS}
    MessageBox MB_OK|MB_ICONSTOP "$(FilterDidNotEnd)" /SD IDOK
    Abort "$(NothingRemoved)"
  ${EndIf}
  ${If} ${Errors}
  ${OrIf} $0 != ${RESTORE_EVERY_ACCOUNT_BACK}
    MessageBox MB_OK|MB_ICONSTOP "$(RestoreFailed)" /SD IDOK
    Abort "$(NothingRemoved)"
  ${EndIf}

  remove:
  !insertmacro DeleteProgram "$INSTDIR\VORNA.exe"
  Delete "$INSTDIR\Narvel.exe"
  ; What the updater leaves beside the programs: backups, its new copy and its script.
  Delete "$INSTDIR\VORNA.exe.old"
  Delete "$INSTDIR\Narvel.exe.old"
  Delete "$INSTDIR\Narvel.new.exe"
  Delete "$INSTDIR\Narvel.bat"
  Delete "$INSTDIR\Uninstall.exe"
  Delete "${SHORTCUTS}\VORNA.lnk"
  !insertmacro DeleteUninstallShortcuts
  RMDir "${SHORTCUTS}"
  DeleteRegValue HKCU "${RUN_KEY}" "${PRODUCT}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"

  ${If} $KeepData == 0
    ; The files the filter and the updater write beside themselves.
    Delete "$INSTDIR\VORNA.INI"
    Delete "$INSTDIR\VORNA.TXT"
    Delete "$INSTDIR\VORNA.DAT"
    Delete "$INSTDIR\VORNA.DAT.old"
    Delete "$INSTDIR\VORNA.LOG"
    Delete "$INSTDIR\VORNA.LRN"
    Delete "$INSTDIR\VORNA.LRN.lock"
    ; The recent messages: the history's journal and the texts kept for learning.
    RMDir /r "$INSTDIR\History"
    Delete "$INSTDIR\Narvel.ini"
    Delete "$INSTDIR\Narvel.LOG"
  ${EndIf}
  ; The folder goes only when nothing else is left in it.
  RMDir "$INSTDIR"
SectionEnd
