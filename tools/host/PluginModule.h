// A loaded VST 3 module: the shared object inside a bundle, its entry points
// and its class factory.
#pragma once

#include "pluginterfaces/base/ipluginbase.h"

#include <string>
#include <vector>

namespace vst3host {

// One class the factory advertises, 8-bit fields widened from whichever
// factory interface answered.
struct ClassRecord
{
  char cid[16] = {};
  std::string category;
  std::string name;
  std::string subCategories;
  std::string vendor;
  std::string version;
  std::string sdkVersion;
  Steinberg::int32 cardinality = 0;
  Steinberg::uint32 classFlags = 0;
};

// The bundle's name: its folder name without the ".vst3" ending.
std::string BundleStem(std::string path);

// The binary inside `bundle`: a NAME.vst3 folder gives
// NAME.vst3/Contents/<machine>-linux/NAME.so; a plain file is taken as it is.
bool ResolveModuleBinary(const std::string& bundle, std::string* binary, std::string* error);

class PluginModule
{
public:
  PluginModule() = default;
  ~PluginModule();
  PluginModule(const PluginModule&) = delete;
  PluginModule& operator=(const PluginModule&) = delete;

  // dlopen, ModuleEntry, GetPluginFactory. On failure everything done so far
  // is undone and *error says what went wrong.
  bool Load(const std::string& bundle, std::string* error);

  Steinberg::IPluginFactory* Factory() const { return mFactory; }
  const Steinberg::PFactoryInfo& FactoryInfo() const { return mFactoryInfo; }
  const std::vector<ClassRecord>& Classes() const { return mClasses; }
  // Hands a host context to IPluginFactory3 when the factory has it.
  void SetHostContext(Steinberg::FUnknown* context);

  // The first class of category "Audio Module Class", or the one named
  // `name` when given. Null with a message when there is none.
  const ClassRecord* FindAudioEffect(const std::string& name, std::string* error) const;

private:
  void Unload();

  void* mHandle = nullptr;
  bool mEntered = false;
  Steinberg::IPluginFactory* mFactory = nullptr;
  Steinberg::PFactoryInfo mFactoryInfo{};
  std::vector<ClassRecord> mClasses;
};

}  // namespace vst3host
