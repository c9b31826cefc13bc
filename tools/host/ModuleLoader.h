// The platform's side of loading a VST 3 module: where the binary lies in
// a bundle, the dynamic loader, and the entry and exit calls the platform's
// hosts make (ModuleEntry / ModuleExit on Linux, InitDll / ExitDll on
// Windows).
#pragma once

#include <string>

namespace vst3host {

extern const char* const kModuleEntryName;
extern const char* const kModuleExitName;
// The binary's file name ending (".so", ".vst3").
extern const char* const kModuleFileEnding;
// The window type the platform's hosts hand an editor view
// (kPlatformTypeX11EmbedWindowID, kPlatformTypeHWND).
extern const char* const kViewPlatformType;
// The characters that end a folder's name in a path: "/", on Windows also
// the backslash.
extern const char* const kPathSeparators;

// The folder under Contents/ holding this machine's binary
// ("x86_64-linux", "x86_64-win").
std::string BundleBinaryFolder();

enum class PathKind
{
  kMissing,
  kFolder,
  kRegularFile,
  kOther,  // a device, a pipe, ...
};
// What is at `path` (UTF-8).
PathKind KindOfPath(const std::string& path);

// Null with the reason when the module cannot be loaded.
void* OpenModule(const std::string& path, std::string* why);
void* FindModuleSymbol(void* module, const char* name);
void CloseModule(void* module);

bool CallModuleEntry(void* entry, void* module);
bool CallModuleExit(void* exitFunc);

}  // namespace vst3host
