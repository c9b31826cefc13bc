#include <dlfcn.h>

#include <cstring>

#include "framework/vst3/ModulePath.h"

namespace VST3Module {

namespace {

// Any function of this module: dladdr on it names the file we were loaded from.
void AnchorForDladdr() {}

}  // namespace

bool QueryModuleFilePath(char* path, int size)
{
  Dl_info info{};
  if (size < 1 || dladdr(reinterpret_cast<void*>(&AnchorForDladdr), &info) == 0 || !info.dli_fname) return false;
  std::strncpy(path, info.dli_fname, size_t(size) - 1);
  path[size - 1] = 0;
  return true;
}

}  // namespace VST3Module
