/*
 * Registers the module's folder at Init and takes it out again at Deinit. gIdentifier links the
 * two: it is set only once registration succeeded, so Deinit without a successful Init does
 * nothing.
 */
#include "framework/clap/ClapModule.h"

#include <string>

#include "framework/BundleRegistry.h"

namespace ClapModule {

namespace {

const char* gIdentifier = nullptr;

}  // namespace

bool FolderOfModule(const char* modulePath, StringBuf* folder)
{
  if (!modulePath || !folder) return false;
  const char* slash = nullptr;
  for (const char* c = modulePath; *c; ++c)
    if (*c == '/' || *c == '\\') slash = c;
  // "/a/b.clap" gives "/a", while "b.clap" and "/b.clap" give false.
  if (!slash || slash == modulePath) return false;
  return folder->Set(std::string(modulePath, static_cast<size_t>(slash - modulePath)).c_str());
}

bool Init(const char* modulePath, const char* bundleIdentifier)
{
  StringBuf folder;
  if (!bundleIdentifier || !FolderOfModule(modulePath, &folder)) return false;
  if (!RegisterBundle(bundleIdentifier, folder.Get())) return false;
  // Keeps the pointer and not a copy, so the text must stay valid until Deinit.
  gIdentifier = bundleIdentifier;
  return true;
}

void Deinit()
{
  if (gIdentifier) UnregisterBundle(gIdentifier);
  gIdentifier = nullptr;
}

}  // namespace ClapModule
