/*
 * Turns a bundle path into a running module and a list of the classes it offers. Load finds the
 * binary, opens it, calls its entry function, fetches the factory and copies each class
 * description into a ClassRecord; later searches read those copies and not the factory. Unload
 * takes the same steps back in reverse, and serves the destructor, a repeated Load and the
 * failures after the module is opened.
 */
#include "tools/host/PluginModule.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"

#include <cstring>
#include <string_view>

#include "tools/host/ModuleLoader.h"

namespace vst3host {

using namespace Steinberg;

namespace {

using GetFactoryFunc = IPluginFactory* (*)();

// The SDK's text fields have a fixed width, and a full one may lack a terminator, so the scan
// stops at the width: four characters in a char[4] give all four.
std::string FixedText(const char* text, size_t width)
{
  return std::string(text, strnlen(text, width));
}

}  // namespace

// "/a/Foo.vst3/" loses its last slash, then its folder, then the ending, and gives "Foo". A lone
// "/" is kept by the loop and gives an empty name.
std::string BundleStem(std::string path)
{
  const std::string_view separators = kPathSeparators;
  while (path.size() > 1 && separators.find(path.back()) != std::string_view::npos) path.pop_back();
  const size_t slash = path.find_last_of(kPathSeparators);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::string ending = ".vst3";
  // The strict comparison keeps a folder called just ".vst3" from ending up with no name.
  if (name.size() > ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
    name.resize(name.size() - ending.size());
  return name;
}

bool ResolveModuleBinary(const std::string& bundle, std::string* binary, std::string* error)
{
  // An empty path counts as missing without asking the file system.
  const PathKind kind = bundle.empty() ? PathKind::kMissing : KindOfPath(bundle);
  if (kind == PathKind::kMissing)
  {
    *error = "no such bundle: '" + bundle + "'";
    return false;
  }
  // Anything that exists and is not a folder goes on as it is; OpenModule decides whether it can
  // be loaded.
  if (kind != PathKind::kFolder)
  {
    *binary = bundle;
    return true;
  }
  // The binary must bear the folder's name: on 64-bit x86 Linux "Foo.vst3" needs
  // Contents/x86_64-linux/Foo.so, so a renamed bundle folder is refused.
  const std::string inner = "Contents/" + BundleBinaryFolder() + "/" + BundleStem(bundle) + kModuleFileEnding;
  const std::string path = bundle + "/" + inner;
  if (KindOfPath(path) != PathKind::kRegularFile)
  {
    *error = "bad bundle '" + bundle + "': it holds no " + inner;
    return false;
  }
  *binary = path;
  return true;
}

PluginModule::~PluginModule()
{
  Unload();
}

// The factory's code lies in the module, so its release comes before the exit call, and closing
// comes last. Members are reset on the way, which makes a second call do nothing.
void PluginModule::Unload()
{
  mClasses.clear();
  if (mFactory)
  {
    mFactory->release();
    mFactory = nullptr;
  }
  if (mHandle)
  {
    // Set only once the entry function has succeeded, so a module that never started gets no exit
    // call.
    if (mEntered)
    {
      if (void* exitFunc = FindModuleSymbol(mHandle, kModuleExitName)) CallModuleExit(exitFunc);
      mEntered = false;
    }
    CloseModule(mHandle);
    mHandle = nullptr;
  }
}

bool PluginModule::Load(const std::string& bundle, std::string* error)
{
  // An earlier module is dropped first, even if the new bundle then fails to load.
  Unload();
  std::string binary;
  if (!ResolveModuleBinary(bundle, &binary, error)) return false;

  std::string why;
  mHandle = OpenModule(binary, &why);
  if (!mHandle)
  {
    *error = "cannot load '" + binary + "': " + why;
    return false;
  }
  void* entry = FindModuleSymbol(mHandle, kModuleEntryName);
  void* exitFunc = FindModuleSymbol(mHandle, kModuleExitName);
  auto getFactory = reinterpret_cast<GetFactoryFunc>(FindModuleSymbol(mHandle, "GetPluginFactory"));
  // All three exports are checked before any is called; the message names the first one missing.
  if (!getFactory || !entry || !exitFunc)
  {
    *error = "'" + binary + "' is not a VST 3 module: it does not export " +
             (!getFactory ? "GetPluginFactory"
              : !entry    ? kModuleEntryName
                          : kModuleExitName);
    Unload();
    return false;
  }
  if (!CallModuleEntry(entry, mHandle))
  {
    *error = "'" + binary + "': " + kModuleEntryName + " failed";
    Unload();
    return false;
  }
  // Set before the factory is fetched, so that a null factory still leads to the exit call in
  // Unload.
  mEntered = true;
  mFactory = getFactory();
  if (!mFactory)
  {
    *error = "'" + binary + "': GetPluginFactory returned no factory";
    Unload();
    return false;
  }
  // On failure, defaults replace whatever the call may have left half filled.
  if (mFactory->getFactoryInfo(&mFactoryInfo) != kResultOk) mFactoryInfo = PFactoryInfo();

  IPluginFactory2* factory2 = nullptr;
  if (mFactory->queryInterface(IPluginFactory2::iid, reinterpret_cast<void**>(&factory2)) != kResultOk)
    factory2 = nullptr;
  const int32 count = mFactory->countClasses();
  for (int32 i = 0; i < count; ++i)
  {
    ClassRecord record;
    PClassInfo2 info2{};
    PClassInfo info{};
    // The choice is made per class: where the newer interface is absent or fails, the older one
    // answers, and vendor, versions, subcategories and flags keep their defaults. A class neither
    // describes is skipped, so positions in mClasses can differ from factory indices.
    if (factory2 && factory2->getClassInfo2(i, &info2) == kResultOk)
    {
      // The class ID is 16 raw bytes that may include zeros, so it is copied whole and not as
      // text.
      std::memcpy(record.cid, info2.cid, sizeof record.cid);
      record.category = FixedText(info2.category, sizeof info2.category);
      record.name = FixedText(info2.name, sizeof info2.name);
      record.subCategories = FixedText(info2.subCategories, sizeof info2.subCategories);
      record.vendor = FixedText(info2.vendor, sizeof info2.vendor);
      record.version = FixedText(info2.version, sizeof info2.version);
      record.sdkVersion = FixedText(info2.sdkVersion, sizeof info2.sdkVersion);
      record.cardinality = info2.cardinality;
      record.classFlags = info2.classFlags;
    }
    else if (mFactory->getClassInfo(i, &info) == kResultOk)
    {
      std::memcpy(record.cid, info.cid, sizeof record.cid);
      record.category = FixedText(info.category, sizeof info.category);
      record.name = FixedText(info.name, sizeof info.name);
      record.cardinality = info.cardinality;
    }
    else
      continue;
    mClasses.push_back(record);
  }
  if (factory2) factory2->release();
  return true;
}

// Works only after a successful Load; without a factory, or without IPluginFactory3, it does
// nothing.
void PluginModule::SetHostContext(FUnknown* context)
{
  if (!mFactory) return;
  IPluginFactory3* factory3 = nullptr;
  if (mFactory->queryInterface(IPluginFactory3::iid, reinterpret_cast<void**>(&factory3)) == kResultOk && factory3)
  {
    factory3->setHostContext(context);
    factory3->release();
  }
}

// The result points into mClasses and dies with the next Load or the module object. Names must
// match exactly, case included.
const ClassRecord* PluginModule::FindAudioEffect(const std::string& name, std::string* error) const
{
  for (const ClassRecord& record : mClasses)
  {
    if (record.category != kVstAudioEffectClass) continue;
    if (name.empty() || record.name == name) return &record;
  }
  *error = name.empty() ? "the module offers no audio effect class"
                        : "the module offers no audio effect class named '" + name + "'";
  return nullptr;
}

}  // namespace vst3host
