#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/utsname.h>

#include "tools/host/ModuleLoader.h"

#include "pluginterfaces/gui/iplugview.h"

namespace vst3host {

const char* const kModuleEntryName = "ModuleEntry";
const char* const kModuleExitName = "ModuleExit";
const char* const kModuleFileEnding = ".so";
const char* const kViewPlatformType = Steinberg::kPlatformTypeX11EmbedWindowID;
const char* const kPathSeparators = "/";

std::string BundleBinaryFolder()
{
  struct utsname machine
  {};
  uname(&machine);
  return std::string(machine.machine) + "-linux";
}

PathKind KindOfPath(const std::string& path)
{
  struct stat st
  {};
  if (stat(path.c_str(), &st) != 0) return PathKind::kMissing;
  if (S_ISDIR(st.st_mode)) return PathKind::kFolder;
  return S_ISREG(st.st_mode) ? PathKind::kRegularFile : PathKind::kOther;
}

void* OpenModule(const std::string& path, std::string* why)
{
  // RTLD_NODELETE: the module (and what it pulls in) stays mapped until the
  // process ends. Some libraries a module links cannot be unloaded cleanly
  // (pixman keeps tables it built at load time), and a command-line host
  // gains nothing from unmapping; ModuleExit is still called.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!module)
  {
    const char* error = dlerror();
    *why = error ? error : "unknown reason";
  }
  return module;
}

void* FindModuleSymbol(void* module, const char* name)
{
  return dlsym(module, name);
}

void CloseModule(void* module)
{
  dlclose(module);
}

bool CallModuleEntry(void* entry, void* module)
{
  return reinterpret_cast<bool (*)(void*)>(entry)(module);
}

bool CallModuleExit(void* exitFunc)
{
  return reinterpret_cast<bool (*)()>(exitFunc)();
}

}  // namespace vst3host
