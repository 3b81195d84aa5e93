; Dotsweep's per-user installer (makensis, from scripts/package). It installs into the user's
; own programs folder, so the settings file Dotsweep.dat and the working folder TEMP beside
; the programs stay writable without administrator rights.
;
; Defined by the caller: VERSION (1.2.3), STAGE (folder with the three programs, the guide
; README.ja.md and the external transform jwcad\DOTSWEEP.BAT), ICON (the window's .ico), OUTFILE.

Unicode true
Target amd64-unicode
RequestExecutionLevel user
ManifestDPIAware true
SetCompressor /SOLID lzma

!include MUI2.nsh
!include FileFunc.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Dotsweep"
; The right-click menu of .jww files, whichever program opens them (Jw_cad or none).
!define JWW_SHELL "Software\Classes\SystemFileAssociations\.jww\shell"

Name "Dotsweep"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Dotsweep"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "Dotsweep ${VERSION}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE OwnFolder
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\Dotsweep.exe"
; The guide is text, and Windows opens no .md file by itself: Notepad shows it.
!define MUI_FINISHPAGE_SHOWREADME ""
!define MUI_FINISHPAGE_SHOWREADME_FUNCTION ShowGuide
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; English first: the language of a system that is neither.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Japanese"

; No copyright line in the version information, as in the programs'.
!pragma warning disable 9100
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "Dotsweep"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "Dotsweep installer"
VIAddVersionKey /LANG=${LANG_JAPANESE} "ProductName" "Dotsweep"
VIAddVersionKey /LANG=${LANG_JAPANESE} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_JAPANESE} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_JAPANESE} "FileDescription" "Dotsweep インストーラー"

LangString DescWindow ${LANG_ENGLISH} "Removes points from Jw_cad drawings dropped on it"
LangString DescWindow ${LANG_JAPANESE} "ドロップした Jw_cad 図面から点を削除します"
LangString DescSendTo ${LANG_ENGLISH} "Removes points from the drawings sent to it"
LangString DescSendTo ${LANG_JAPANESE} "送った Jw_cad 図面から点を削除します"

; The folder the uninstaller empties and removes is always one named Dotsweep, also when
; the user picks an existing folder or passes /D=.
Function OwnFolder
  StrCpy $0 $INSTDIR "" -9
  StrCmp $0 "\Dotsweep" done
  StrCpy $0 $INSTDIR "" -1
  StrCmp $0 "\" 0 +2
  StrCpy $INSTDIR $INSTDIR -1
  StrCpy $INSTDIR "$INSTDIR\Dotsweep"
done:
FunctionEnd

Function ShowGuide
  Exec '"$WINDIR\notepad.exe" "$INSTDIR\README.ja.md"'
FunctionEnd

Function .onInit
  Call OwnFolder
FunctionEnd

Section
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File "${STAGE}\Dotsweep.exe"
  File "${STAGE}\DotsweepSub.exe"
  File "${STAGE}\dotsweep-cli.exe"
  File "${STAGE}\README.ja.md"
  ; The short read-me of earlier versions, which the guide replaces.
  Delete "$INSTDIR\README.txt"
  ; Jw_cad's [その他]-[外部変形] dialog opens this folder.
  SetOutPath "$INSTDIR\jwcad"
  File "${STAGE}\jwcad\DOTSWEEP.BAT"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\Uninstall.exe"

  ; Explorer starts the target of a shortcut with the files dropped on it or sent to it as
  ; its arguments: the window converts them at once.
  CreateShortcut "$SMPROGRAMS\Dotsweep.lnk" "$INSTDIR\Dotsweep.exe" "" \
    "$INSTDIR\Dotsweep.exe" 0 SW_SHOWNORMAL "" "$(DescWindow)"
  CreateShortcut "$DESKTOP\Dotsweep.lnk" "$INSTDIR\Dotsweep.exe" "" \
    "$INSTDIR\Dotsweep.exe" 0 SW_SHOWNORMAL "" "$(DescWindow)"
  CreateShortcut "$SENDTO\Dotsweep.lnk" "$INSTDIR\Dotsweep.exe" "" \
    "$INSTDIR\Dotsweep.exe" 0 SW_SHOWNORMAL "" "$(DescSendTo)"
  ; Explorer starts the command once per selected file; the window gathers them into one batch.
  ; As a command for any number of files, Explorer offers it for up to 100 selected, not 15.
  WriteRegStr HKCU "${JWW_SHELL}\Dotsweep" "" "Dotsweepで点を削除"
  WriteRegStr HKCU "${JWW_SHELL}\Dotsweep" "Icon" "$INSTDIR\Dotsweep.exe,0"
  WriteRegStr HKCU "${JWW_SHELL}\Dotsweep" "MultiSelectModel" "Player"
  WriteRegStr HKCU "${JWW_SHELL}\Dotsweep\command" "" '"$INSTDIR\Dotsweep.exe" "%1"'

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Dotsweep"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Dotsweep.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Dotsweep"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section Uninstall
  SetShellVarContext current
  Delete "$SMPROGRAMS\Dotsweep.lnk"
  Delete "$DESKTOP\Dotsweep.lnk"
  Delete "$SENDTO\Dotsweep.lnk"

  Delete "$INSTDIR\Dotsweep.exe"
  Delete "$INSTDIR\DotsweepSub.exe"
  Delete "$INSTDIR\dotsweep-cli.exe"
  Delete "$INSTDIR\README.ja.md"
  Delete "$INSTDIR\README.txt"
  ; With the JWC_TEMP.TXT Jw_cad writes beside the batch file.
  Delete "$INSTDIR\jwcad\DOTSWEEP.BAT"
  Delete "$INSTDIR\jwcad\JWC_TEMP.TXT"
  RMDir "$INSTDIR\jwcad"
  ; What the programs made beside themselves: the window's settings and the workers' folder.
  Delete "$INSTDIR\Dotsweep.dat"
  RMDir /r "$INSTDIR\TEMP"
  Delete "$INSTDIR\Uninstall.exe"
  ; Only when empty: files the user put there stay.
  RMDir "$INSTDIR"

  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DeleteRegKey HKCU "${JWW_SHELL}\Dotsweep"
  ; The keys above it go only when nothing else is left in them.
  DeleteRegKey /ifempty HKCU "${JWW_SHELL}"
  DeleteRegKey /ifempty HKCU "Software\Classes\SystemFileAssociations\.jww"
  DeleteRegKey /ifempty HKCU "Software\Classes\SystemFileAssociations"
SectionEnd
