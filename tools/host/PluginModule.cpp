#include "tools/host/PluginModule.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/utsname.h>

#include <cstring>

namespace vst3host {

using namespace Steinberg;

namespace {

using ModuleEntryFunc = bool (*)(void*);
using ModuleExitFunc = bool (*)();
using GetFactoryFunc = IPluginFactory* (*)();

std::string FixedText(const char* text, size_t width)
{
  return std::string(text, strnlen(text, width));
}

}  // namespace

std::string BundleStem(std::string path)
{
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::string ending = ".vst3";
  if (name.size() > ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
    name.resize(name.size() - ending.size());
  return name;
}

bool ResolveModuleBinary(const std::string& bundle, std::string* binary, std::string* error)
{
  struct stat st
  {};
  if (bundle.empty() || stat(bundle.c_str(), &st) != 0)
  {
    *error = "no such bundle: '" + bundle + "'";
    return false;
  }
  if (!S_ISDIR(st.st_mode))
  {
    *binary = bundle;
    return true;
  }
  struct utsname machine
  {};
  uname(&machine);
  const std::string inner = "Contents/" + std::string(machine.machine) + "-linux/" + BundleStem(bundle) + ".so";
  const std::string path = bundle + "/" + inner;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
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
    if (mEntered)
    {
      if (auto exitFunc = reinterpret_cast<ModuleExitFunc>(dlsym(mHandle, "ModuleExit"))) exitFunc();
      mEntered = false;
    }
    dlclose(mHandle);
    mHandle = nullptr;
  }
}

bool PluginModule::Load(const std::string& bundle, std::string* error)
{
  Unload();
  std::string binary;
  if (!ResolveModuleBinary(bundle, &binary, error)) return false;

  // RTLD_NODELETE: the module (and what it pulls in) stays mapped until the
  // process ends. Some libraries a module links cannot be unloaded cleanly
  // (pixman keeps tables it built at load time), and a command-line host
  // gains nothing from unmapping; ModuleExit is still called.
  mHandle = dlopen(binary.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!mHandle)
  {
    const char* why = dlerror();
    *error = "cannot load '" + binary + "': " + (why ? why : "unknown reason");
    return false;
  }
  auto entry = reinterpret_cast<ModuleEntryFunc>(dlsym(mHandle, "ModuleEntry"));
  auto exitFunc = reinterpret_cast<ModuleExitFunc>(dlsym(mHandle, "ModuleExit"));
  auto getFactory = reinterpret_cast<GetFactoryFunc>(dlsym(mHandle, "GetPluginFactory"));
  if (!getFactory || !entry || !exitFunc)
  {
    *error = "'" + binary + "' is not a VST 3 module: it does not export " +
             (!getFactory ? "GetPluginFactory"
              : !entry    ? "ModuleEntry"
                          : "ModuleExit");
    Unload();
    return false;
  }
  if (!entry(mHandle))
  {
    *error = "'" + binary + "': ModuleEntry failed";
    Unload();
    return false;
  }
  mEntered = true;
  mFactory = getFactory();
  if (!mFactory)
  {
    *error = "'" + binary + "': GetPluginFactory returned no factory";
    Unload();
    return false;
  }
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
    if (factory2 && factory2->getClassInfo2(i, &info2) == kResultOk)
    {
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
