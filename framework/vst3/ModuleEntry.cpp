/*
 * Counts host entries against exits, keeps the handles passed in, and registers the module's
 * bundle folder under the plug-in's identifier. Registration needs both the identifier and the
 * folder, so it is tried on every entry with a non-null handle and again by
 * EnsureBundleRegistered. When an exit brings the count to zero, the handles and the registration
 * go, but the path, folder and first handle stay for a later entry.
 */
#include "framework/vst3/ModuleEntry.h"

#include <cstring>
#include <new>
#include <vector>

#include "framework/BundleRegistry.h"
#include "framework/vst3/ModulePath.h"

namespace VST3Module {

namespace {

int32_t bundleRefCounter = 0;
std::vector<void*> gBundleRefs;
void* moduleHandle = nullptr;
char gPath[kPathSize] = {};
char gBundleFolder[kPathSize] = {};
const char* gBundleIdentifier = nullptr;
bool gBundleRegistered = false;
Steinberg::CPluginFactory* gPluginFactory = nullptr;

void FindModulePath()
{
  if (gPath[0]) return;
  if (!QueryModuleFilePath(gPath, kPathSize))
  {
    // A failed query leaves the buffer unspecified; emptying it lets the next call try again.
    gPath[0] = 0;
    return;
  }

  // <bundle>/Contents/<arch>-<platform>/<name> -> <bundle>
  char folder[kPathSize];
  std::memcpy(folder, gPath, kPathSize);
  auto stripLast = [&folder](const char* mustBe) {
    char* slash = std::strrchr(folder, '/');
    if (!slash || slash == folder) return false;
    if (mustBe && std::strcmp(slash + 1, mustBe) != 0) return false;
    *slash = 0;
    return true;
  };
  // /a/X.vst3/Contents/x86_64-linux/X.so loses its last three parts and leaves /a/X.vst3. Any
  // other layout returns with gBundleFolder still empty, so nothing is registered.
  if (!stripLast(nullptr) || !stripLast(nullptr) || !stripLast("Contents")) return;
  std::memcpy(gBundleFolder, folder, kPathSize);
}

void RegisterForPictures()
{
  if (gBundleRegistered || !gBundleIdentifier || !gBundleFolder[0]) return;
  gBundleRegistered = RegisterBundle(gBundleIdentifier, gBundleFolder);
}

void UnregisterForPictures()
{
  if (!gBundleRegistered) return;
  UnregisterBundle(gBundleIdentifier);
  gBundleRegistered = false;
}

}  // namespace

bool InitModule()
{
  return true;
}
bool DeinitModule()
{
  return true;
}

bool BundleEntry(void* bundleRef)
{
  if (bundleRef)
  {
    ++bundleRefCounter;
    try
    {
      gBundleRefs.push_back(bundleRef);
    }
    catch (const std::bad_alloc&)
    {
      // Counted but not listed: nothing to drop for it later.
    }
    if (!moduleHandle)
    {
      moduleHandle = bundleRef;
      FindModulePath();
    }
    RegisterForPictures();
  }
  return InitModule();
}

bool BundleExit()
{
  if (!DeinitModule()) return false;
  if (--bundleRefCounter == 0)
  {
    gBundleRefs.clear();
    UnregisterForPictures();
  }
  return true;
}

void SetBundleIdentifier(const char* identifier)
{
  // The first non-null identifier wins. Only the pointer is kept, so the string must outlive the
  // registration: UnregisterForPictures passes it again.
  if (!gBundleIdentifier) gBundleIdentifier = identifier;
}

void EnsureBundleRegistered()
{
  FindModulePath();
  RegisterForPictures();
}

int32_t BundleRefCounter()
{
  return bundleRefCounter;
}
int NumRetainedBundles()
{
  return static_cast<int>(gBundleRefs.size());
}
void* RetainedBundle(int index)
{
  if (index < 0 || index >= NumRetainedBundles()) return nullptr;
  return gBundleRefs[static_cast<size_t>(index)];
}
void* ModuleHandle()
{
  return moduleHandle;
}
const char* ModulePath()
{
  return gPath;
}
const char* BundleFolder()
{
  return gBundleFolder;
}
// Returns a reference, so callers can set the shared factory pointer as well as read it.
Steinberg::CPluginFactory*& PluginFactorySlot()
{
  return gPluginFactory;
}

}  // namespace VST3Module
