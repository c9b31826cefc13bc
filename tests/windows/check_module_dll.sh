#!/usr/bin/env bash
# A Windows module imports only Windows' own DLLs (the C++ runtime and GCC's
# support code are linked in) and exports exactly the names given (by
# default the VST 3 module's: ExitDll, GetPluginFactory and InitDll).
#   check_module_dll.sh <DLL> [<export>...]
set -euo pipefail
dll="$1"
shift
wanted="$(printf '%s\n' "${@:-ExitDll GetPluginFactory InitDll}" | tr ' ' '\n' | sort | tr '\n' ' ')"
dump="$(x86_64-w64-mingw32-objdump -p "$dll")"
imports="$(sed -n 's/^\tDLL Name: //p' <<<"$dump" | tr 'a-z' 'A-Z' | sort -u)"
allowed="ADVAPI32.DLL GDI32.DLL KERNEL32.DLL MSVCRT.DLL OLE32.DLL OLEAUT32.DLL SHELL32.DLL USER32.DLL WINDOWSCODECS.DLL"
failed=0
for name in $imports; do
  if [[ " $allowed " != *" $name "* ]]; then
    echo "imports $name, which is not a Windows system DLL"
    failed=1
  fi
done
exports="$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$dump" | sed -n 's/^\s*\[ *[0-9]*\] //p' | sort | tr '\n' ' ')"
if [ "$exports" != "$wanted" ]; then
  echo "exports '$exports', not exactly $wanted"
  failed=1
fi
echo "imports: $(tr '\n' ' ' <<<"$imports")"
echo "exports: $exports"
exit "$failed"
