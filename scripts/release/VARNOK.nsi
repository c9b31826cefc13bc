; The Windows setup program: a per-machine install of VARNOK.vst3 into the
; common VST 3 folder and the CLAP plug-in (the folder VARNOK holding
; VARNOK.clap and its pictures) into the common CLAP folder, each a
; component the user may leave out, the user's guide and the uninstaller in
; $PROGRAMFILES64\VARNOK, and an entry in "Apps & features". /S runs the
; setup program and the uninstaller silently; /NOVST3 and /NOCLAP leave a
; component out without the components page. scripts/package.sh builds it:
;   makensis -DVERSION=<x.y.z> -DOUTFILE=<setup.exe> -DDOCS=<folder> -DVST3_BUNDLE=<folder>
;            -DCLAP_FOLDER=<folder> VARNOK.nsi
; DOCS holds README.txt, LICENSE.txt and CHANGELOG.txt.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!include MUI2.nsh
!include LogicLib.nsh
!include Sections.nsh
!include FileFunc.nsh

!define PRODUCT VARNOK
!define PUBLISHER Quillmarsh
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define VST3_DIR "$COMMONFILES64\VST3"
!define CLAP_DIR "$COMMONFILES64\CLAP"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
BrandingText "${PUBLISHER} ${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey ProductName "${PRODUCT}"
VIAddVersionKey ProductVersion "${VERSION}"
VIAddVersionKey FileVersion "${VERSION}"
VIAddVersionKey CompanyName "${PUBLISHER}"
VIAddVersionKey FileDescription "${PRODUCT} ${VERSION} setup"
VIAddVersionKey LegalCopyright "${PUBLISHER}, GNU GPL version 3 or later"

!define MUI_COMPONENTSPAGE_NODESC
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${DOCS}\LICENSE.txt"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE English

; A plug-in folder this setup program makes is marked in the uninstall key,
; so the uninstaller removes it again (when empty) but never a folder that
; was there before.
!macro MakePluginFolder dir mark
  ${IfNot} ${FileExists} "${dir}\*.*"
    CreateDirectory "${dir}"
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "${mark}" 1
  ${EndIf}
!macroend

!macro RemovePluginFolder dir mark
  ReadRegDWORD $0 HKLM "${UNINSTALL_KEY}" "${mark}"
  ${If} $0 = 1
    RMDir "${dir}"
  ${EndIf}
!macroend

Section "-Guide and uninstaller"
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File "${DOCS}\README.txt"
  File "${DOCS}\LICENSE.txt"
  File "${DOCS}\CHANGELOG.txt"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
SectionEnd

; An earlier install's bundle goes first, so no file of another version
; stays behind.
Section "VST 3 plug-in" SectionVST3
  !insertmacro MakePluginFolder "${VST3_DIR}" MadeVST3Folder
  RMDir /r "${VST3_DIR}\${PRODUCT}.vst3"
  SetOutPath "${VST3_DIR}\${PRODUCT}.vst3"
  File /r "${VST3_BUNDLE}\*"
SectionEnd

Section "CLAP plug-in" SectionCLAP
  !insertmacro MakePluginFolder "${CLAP_DIR}" MadeCLAPFolder
  RMDir /r "${CLAP_DIR}\${PRODUCT}"
  SetOutPath "${CLAP_DIR}\${PRODUCT}"
  File /r "${CLAP_FOLDER}\*"
SectionEnd

Section "-Uninstall entry"
  SectionGetSize 0 $1
  SectionGetSize ${SectionVST3} $0
  ${If} ${SectionIsSelected} ${SectionVST3}
    IntOp $1 $1 + $0
  ${EndIf}
  SectionGetSize ${SectionCLAP} $0
  ${If} ${SectionIsSelected} ${SectionCLAP}
    IntOp $1 $1 + $0
  ${EndIf}
  WriteRegStr HKLM "${UNINSTALL_KEY}" DisplayName "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" DisplayVersion "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" Publisher "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" URLInfoAbout "https://www.quillmarsh.com"
  WriteRegStr HKLM "${UNINSTALL_KEY}" InstallLocation "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" UninstallString '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" QuietUninstallString '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" EstimatedSize $1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" NoModify 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" NoRepair 1
SectionEnd

; LeaveOut <option> <section>: the section unselected when the command line
; holds the option.
!macro LeaveOut option section
  ClearErrors
  ${GetOptions} $CMDLINE "${option}" $0
  ${IfNot} ${Errors}
    !insertmacro UnselectSection ${section}
  ${EndIf}
!macroend

Function .onInit
  !insertmacro LeaveOut /NOVST3 ${SectionVST3}
  !insertmacro LeaveOut /NOCLAP ${SectionCLAP}
FunctionEnd

; Removes both plug-ins whichever were chosen, the folders the setup program
; made (when nothing else is in them) and the entry.
Section "Uninstall"
  SetShellVarContext all
  RMDir /r "${VST3_DIR}\${PRODUCT}.vst3"
  RMDir /r "${CLAP_DIR}\${PRODUCT}"
  !insertmacro RemovePluginFolder "${VST3_DIR}" MadeVST3Folder
  !insertmacro RemovePluginFolder "${CLAP_DIR}" MadeCLAPFolder
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\CHANGELOG.txt"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
