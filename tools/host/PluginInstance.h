// One plug-in object made from a module's factory: its component, audio
// processor and edit controller (one object or two), initialised and
// connected the way a host does it.
#pragma once

#include "tools/host/PluginModule.h"
#include "tools/host/PresetFile.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <string>
#include <vector>

namespace vst3host {

struct ParameterRecord
{
  Steinberg::Vst::ParameterInfo info{};
  std::string title;
  std::string units;
};

class PluginInstance
{
public:
  PluginInstance() = default;
  ~PluginInstance();
  PluginInstance(const PluginInstance&) = delete;
  PluginInstance& operator=(const PluginInstance&) = delete;

  // Creates and initialises the class, finds or creates its controller,
  // connects the two and gives the controller the component's state.
  bool Create(PluginModule& module, const ClassRecord& record, std::string* error);
  void Destroy();

  Steinberg::Vst::IComponent* Component() const { return mComponent; }
  Steinberg::Vst::IAudioProcessor* Processor() const { return mProcessor; }
  Steinberg::Vst::IEditController* Controller() const { return mController; }
  const ClassRecord& Record() const { return mRecord; }

  const std::vector<ParameterRecord>& Parameters() const { return mParameters; }

  // Finds a parameter by its title, or by "#ID". A title that several
  // parameters share resolves to the one that is not the host-bypass
  // parameter when exactly one such exists (a host keeps its bypass switch
  // apart from the plug-in's own parameters).
  const ParameterRecord* FindParameter(const std::string& key, std::string* error) const;
  // The host-bypass parameter, or null.
  const ParameterRecord* BypassParameter() const;

  // The displayed text and the plain value of a normalized value.
  std::string DisplayText(const ParameterRecord& p, double normalized) const;
  double ToPlain(const ParameterRecord& p, double normalized) const;
  // Plain value to normalized, checked against the parameter's plain range;
  // false with a message when the value lies outside.
  bool PlainToNormalized(const ParameterRecord& p, double plain, double* normalized, std::string* error) const;

  // Sets the main buses to `channels` in and out; others keep theirs.
  bool ConfigureBuses(int channels, std::string* error);
  int MainInputChannels() const { return mInputChannels.empty() ? 0 : mInputChannels[0]; }
  const std::vector<int>& InputBusChannels() const { return mInputChannels; }
  const std::vector<int>& OutputBusChannels() const { return mOutputChannels; }

  bool SaveState(PresetData* preset, std::string* error) const;
  bool LoadState(const PresetData& preset, std::string* error);

private:
  void ReadParameters();
  void ReadBusChannels();

  ClassRecord mRecord;
  Steinberg::FUnknown* mHostContext = nullptr;
  Steinberg::Vst::IComponentHandler* mHandler = nullptr;
  Steinberg::Vst::IComponent* mComponent = nullptr;
  Steinberg::Vst::IAudioProcessor* mProcessor = nullptr;
  Steinberg::Vst::IEditController* mController = nullptr;
  bool mSeparateController = false;
  bool mConnected = false;
  std::vector<ParameterRecord> mParameters;
  std::vector<int> mInputChannels;
  std::vector<int> mOutputChannels;
};

// UTF-16 text from the SDK to UTF-8.
std::string ToUtf8(const Steinberg::Vst::TChar* text, int maxUnits);

}  // namespace vst3host
