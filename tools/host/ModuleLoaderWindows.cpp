/*
 * The Windows side of module loading, built on the Win32 loader and file calls. Paths arrive as
 * UTF-8 and pass through Widen before a wide-character call sees them; module handles and function
 * addresses travel as void pointers and are cast back here.
 */
#include <windows.h>

#include <string>
#include <vector>

#include "tools/host/ModuleLoader.h"

#include "pluginterfaces/gui/iplugview.h"

namespace vst3host {

const char* const kModuleEntryName = "InitDll";
const char* const kModuleExitName = "ExitDll";
const char* const kModuleFileEnding = ".vst3";
const char* const kViewPlatformType = Steinberg::kPlatformTypeHWND;
const char* const kPathSeparators = "\\/";

namespace {

// The length -1 makes the count include the terminator: "abc" gives n = 4, and the final
// constructor stops at that terminator, leaving three characters. A failed conversion gives an
// empty string.
std::wstring Widen(const std::string& text)
{
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  if (n <= 0) return {};
  std::vector<wchar_t> wide(static_cast<size_t>(n));
  MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(), n);
  return std::wstring(wide.data());
}

}  // namespace

std::string BundleBinaryFolder()
{
  return "x86_64-win";
}

PathKind KindOfPath(const std::string& path)
{
  // Any failure to read the attributes, denied access included, counts as missing.
  const DWORD attributes = GetFileAttributesW(Widen(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::kMissing;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return PathKind::kFolder;
  return (attributes & FILE_ATTRIBUTE_DEVICE) ? PathKind::kOther : PathKind::kRegularFile;
}

void* OpenModule(const std::string& path, std::string* why)
{
  HMODULE module = LoadLibraryW(Widen(path).c_str());
  if (!module) *why = "LoadLibrary failed with error " + std::to_string(GetLastError());
  return reinterpret_cast<void*>(module);
}

void* FindModuleSymbol(void* module, const char* name)
{
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}

void CloseModule(void* module)
{
  FreeLibrary(static_cast<HMODULE>(module));
}

// InitDll takes no argument, so the module handle goes unused.
bool CallModuleEntry(void* entry, void* /*module*/)
{
  return reinterpret_cast<bool (*)()>(entry)();
}

bool CallModuleExit(void* exitFunc)
{
  return reinterpret_cast<bool (*)()>(exitFunc)();
}

}  // namespace vst3host
