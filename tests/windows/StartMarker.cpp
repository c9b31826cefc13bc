// Linked into every Windows program the tests run under Wine: when the
// environment names a file in VARNOK_STARTED_MARKER, the program creates it
// while its C++ runtime starts, before main. tests/windows/wine_run.sh tells
// by it a program that failed from one that Wine never got running.
#include <windows.h>

namespace {

struct StartMarker
{
  StartMarker()
  {
    wchar_t path[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"VARNOK_STARTED_MARKER", path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return;
    const HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  }
};

const StartMarker marker;

}  // namespace
