#include <windows.h>

#include "framework/vst3/ModulePath.h"
#include "framework/vst3/win32/ModuleInstance.h"

namespace {

HINSTANCE gModuleInstance = nullptr;

// Longest path asked of the loader, in UTF-16 units (long-path aware
// systems exceed MAX_PATH).
constexpr DWORD kMaxWidePath = 32768;

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/)
{
  // Thread notifications stay on: the statically linked runtime's thread
  // clean-up runs on them.
  if (reason == DLL_PROCESS_ATTACH) gModuleInstance = instance;
  return TRUE;
}

namespace VST3Module {

void* ModuleInstance()
{
  return gModuleInstance;
}

bool QueryModuleFilePath(char* path, int size)
{
  if (size < 1) return false;
  // A program that links the framework itself (tests, tools) has no DllMain
  // call of ours: the executable's own file stands for the module then.
  static wchar_t wide[kMaxWidePath];
  const DWORD length = GetModuleFileNameW(gModuleInstance, wide, kMaxWidePath);
  if (length == 0 || length >= kMaxWidePath) return false;
  // "\\?\C:\..." is the same file as "C:\...": the prefix would stop paths
  // joined with '/' from working.
  const wchar_t* from = wide;
  if (length > 6 && wide[0] == L'\\' && wide[1] == L'\\' && wide[2] == L'?' && wide[3] == L'\\' && wide[5] == L':')
    from += 4;
  const int bytes = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, from, -1, path, size, nullptr, nullptr);
  if (bytes <= 0) return false;
  for (char* c = path; *c; ++c)
    if (*c == '\\') *c = '/';
  return true;
}

}  // namespace VST3Module
