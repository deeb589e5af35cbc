; The Windows installer of Vendrisa 4, made by scripts/windows.sh:
;   makensis -DVERSIONE=4.0.0 -DORIGINE=<package folder> -DELENCO=<file list> -DUSCITA=<setup.exe>
;            [-DICONA=<vendrisa.ico>]
; ORIGINE is the folder that the zip holds too; ELENCO lists its files and folders for the
; uninstaller, which removes those and nothing else.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma

!macro Richiesto simbolo
    !ifndef ${simbolo}
        !error "${simbolo} va dato con -D${simbolo}=..."
    !endif
!macroend
!insertmacro Richiesto VERSIONE
!insertmacro Richiesto ORIGINE
!insertmacro Richiesto ELENCO
!insertmacro Richiesto USCITA

!define NOME "Vendrisa 4"
!define EDITORE "Provveditorato agli Studi Ostravena"
!define TIPO "Vendrisa.Scheda"
!define DISINSTALLA "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vendrisa4"

!include "MUI2.nsh"
!include "x64.nsh"

Name "${NOME}"
OutFile "${USCITA}"
InstallDir "$PROGRAMFILES64\${NOME}"
InstallDirRegKey HKLM "Software\${NOME}" "Cartella"
RequestExecutionLevel admin
BrandingText "${NOME} ${VERSIONE}"
VIProductVersion "${VERSIONE}.0"
VIAddVersionKey /LANG=1040 "ProductName" "${NOME}"
VIAddVersionKey /LANG=1040 "CompanyName" "${EDITORE}"
VIAddVersionKey /LANG=1040 "FileDescription" "Installazione di ${NOME}"
VIAddVersionKey /LANG=1040 "FileVersion" "${VERSIONE}"
VIAddVersionKey /LANG=1040 "ProductVersion" "${VERSIONE}"
VIAddVersionKey /LANG=1040 "LegalCopyright" "${EDITORE}"

!define MUI_ABORTWARNING
!ifdef ICONA
    !define MUI_ICON "${ICONA}"
    !define MUI_UNICON "${ICONA}"
!endif
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Italian"

Function .onInit
    ${IfNot} ${RunningX64}
        MessageBox MB_OK|MB_ICONSTOP "${NOME} richiede Windows a 64 bit."
        Abort
    ${EndIf}
    SetRegView 64
FunctionEnd

Function un.onInit
    SetRegView 64
FunctionEnd

Section "${NOME}"
    SetShellVarContext all
    SetOutPath "$INSTDIR"
    File /r "${ORIGINE}/*"
    WriteUninstaller "$INSTDIR\Disinstalla.exe"
    WriteRegStr HKLM "Software\${NOME}" "Cartella" "$INSTDIR"

    CreateDirectory "$SMPROGRAMS\${NOME}"
    CreateShortcut "$SMPROGRAMS\${NOME}\${NOME}.lnk" "$INSTDIR\vendrisa.exe"
    CreateShortcut "$SMPROGRAMS\${NOME}\Disinstalla ${NOME}.lnk" "$INSTDIR\Disinstalla.exe"

    ; The card files open in the editor with a double click.
    WriteRegStr HKLM "Software\Classes\.vd4" "" "${TIPO}"
    WriteRegStr HKLM "Software\Classes\.vd4" "Content Type" "application/x-vendrisa-scheda"
    WriteRegStr HKLM "Software\Classes\${TIPO}" "" "Scheda di documentazione Vendrisa"
    WriteRegStr HKLM "Software\Classes\${TIPO}\DefaultIcon" "" "$INSTDIR\vendrisa.exe,0"
    WriteRegStr HKLM "Software\Classes\${TIPO}\shell\open\command" "" '"$INSTDIR\vendrisa.exe" "%1"'

    ; Programs and Features.
    WriteRegStr HKLM "${DISINSTALLA}" "DisplayName" "${NOME}"
    WriteRegStr HKLM "${DISINSTALLA}" "DisplayVersion" "${VERSIONE}"
    WriteRegStr HKLM "${DISINSTALLA}" "Publisher" "${EDITORE}"
    WriteRegStr HKLM "${DISINSTALLA}" "DisplayIcon" "$INSTDIR\vendrisa.exe,0"
    WriteRegStr HKLM "${DISINSTALLA}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${DISINSTALLA}" "UninstallString" '"$INSTDIR\Disinstalla.exe"'
    WriteRegStr HKLM "${DISINSTALLA}" "QuietUninstallString" '"$INSTDIR\Disinstalla.exe" /S'
    WriteRegDWORD HKLM "${DISINSTALLA}" "NoModify" 1
    WriteRegDWORD HKLM "${DISINSTALLA}" "NoRepair" 1

    ; The shell learns of the new file type at once (SHCNE_ASSOCCHANGED).
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

Section "Uninstall"
    SetShellVarContext all
    !include "${ELENCO}"
    Delete "$INSTDIR\Disinstalla.exe"
    RMDir "$INSTDIR"

    Delete "$SMPROGRAMS\${NOME}\${NOME}.lnk"
    Delete "$SMPROGRAMS\${NOME}\Disinstalla ${NOME}.lnk"
    RMDir "$SMPROGRAMS\${NOME}"

    ; The association goes only if it is still ours.
    ReadRegStr $0 HKLM "Software\Classes\.vd4" ""
    StrCmp $0 "${TIPO}" 0 +2
        DeleteRegKey HKLM "Software\Classes\.vd4"
    DeleteRegKey HKLM "Software\Classes\${TIPO}"
    DeleteRegKey HKLM "${DISINSTALLA}"
    DeleteRegKey HKLM "Software\${NOME}"
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd
