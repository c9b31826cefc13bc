#pragma once
// One object that is both the audio processor and the edit controller.
//
// The SDK subset we build on has the controller half (EditControllerEx1) but
// not the combined class, so this is ours: bus lists, the kept processing
// setup and the default answers of IComponent and IAudioProcessor. Derived
// classes fill in what their plug-in needs.
//
// IComponent::getState/setState and IEditController::getState/setState have
// the same signature. Each interface gets its own overrider through a small
// intermediate class, which forwards to differently named virtuals:
//   IEditController::getState/setState -> getEditorState/setEditorState
//   IComponent::getState/setState       -> getProcessorState/setProcessorState
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "public.sdk/source/vst/vstbus.h"
#include "public.sdk/source/vst/vsteditcontroller.h"

namespace Steinberg {
namespace Vst {

// Routes the controller's state calls to getEditorState/setEditorState.
class EditorStateRouter : public EditControllerEx1
{
public:
  tresult PLUGIN_API setState(IBStream* state) final { return setEditorState(state); }
  tresult PLUGIN_API getState(IBStream* state) final { return getEditorState(state); }

  virtual tresult PLUGIN_API setEditorState(IBStream*) { return kNotImplemented; }
  virtual tresult PLUGIN_API getEditorState(IBStream*) { return kNotImplemented; }
};

// Routes the component's state calls to getProcessorState/setProcessorState.
class ProcessorStateRouter : public IComponent
{
public:
  tresult PLUGIN_API setState(IBStream* state) final { return setProcessorState(state); }
  tresult PLUGIN_API getState(IBStream* state) final { return getProcessorState(state); }

  virtual tresult PLUGIN_API setProcessorState(IBStream*) { return kNotImplemented; }
  virtual tresult PLUGIN_API getProcessorState(IBStream*) { return kNotImplemented; }

  virtual ~ProcessorStateRouter() = default;
};

class SingleComponentEffect : public EditorStateRouter, public ProcessorStateRouter, public IAudioProcessor
{
public:
  SingleComponentEffect();
  ~SingleComponentEffect() override;

  // IPluginBase (one overrider for both the component and the controller path)
  tresult PLUGIN_API initialize(FUnknown* context) override;
  tresult PLUGIN_API terminate() override;

  // IComponent
  tresult PLUGIN_API getControllerClassId(TUID) override { return kNotImplemented; }
  tresult PLUGIN_API setIoMode(IoMode) override { return kNotImplemented; }
  int32 PLUGIN_API getBusCount(MediaType type, BusDirection dir) override;
  tresult PLUGIN_API getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& info) override;
  tresult PLUGIN_API getRoutingInfo(RoutingInfo&, RoutingInfo&) override { return kNotImplemented; }
  tresult PLUGIN_API activateBus(MediaType type, BusDirection dir, int32 index, TBool state) override;
  tresult PLUGIN_API setActive(TBool) override { return kResultOk; }

  // IAudioProcessor
  tresult PLUGIN_API setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                        int32 numOuts) override;
  tresult PLUGIN_API getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) override;
  tresult PLUGIN_API canProcessSampleSize(int32 size) override;
  uint32 PLUGIN_API getLatencySamples() override { return 0; }
  tresult PLUGIN_API setupProcessing(ProcessSetup& setup) override;
  tresult PLUGIN_API setProcessing(TBool) override { return kNotImplemented; }
  tresult PLUGIN_API process(ProcessData&) override { return kResultOk; }
  uint32 PLUGIN_API getTailSamples() override { return 0; }

  // IEditController: the component and the controller are one object.
  tresult PLUGIN_API setComponentState(IBStream*) override { return kNotImplemented; }
  // The SDK's version indexes with vector::at, which throws on a bad index.
  tresult PLUGIN_API getParameterInfo(int32 paramIndex, ParameterInfo& info) override;

  // Adds to the parameter container, which takes over the reference. On a
  // failed allocation the container is emptied (so it is never left
  // half-updated) and null returned.
  Parameter* addParameterObject(Parameter* parameter);

  // Bus lists. The add calls answer null when the list cannot grow.
  AudioBus* addAudioInput(const TChar* name, SpeakerArrangement arr, BusType busType = kMain,
                          int32 flags = BusInfo::kDefaultActive);
  AudioBus* addAudioOutput(const TChar* name, SpeakerArrangement arr, BusType busType = kMain,
                           int32 flags = BusInfo::kDefaultActive);
  EventBus* addEventInput(const TChar* name, int32 channels = 16, BusType busType = kMain,
                          int32 flags = BusInfo::kDefaultActive);
  AudioBus* getAudioInput(int32 index);
  AudioBus* getAudioOutput(int32 index);
  void removeAudioInputBusses();
  void removeAudioOutputBusses();
  void removeAllBusses();

  const ProcessSetup& getProcessSetup() const { return processSetup; }
  FUnknown* getHostContext() const { return hostContext; }
  bool isInitialized() const { return initialized; }

  // FUnknown: the single identity is the IAudioProcessor's FUnknown.
  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override;
  uint32 PLUGIN_API addRef() override { return EditControllerEx1::addRef(); }
  uint32 PLUGIN_API release() override { return EditControllerEx1::release(); }

  OBJ_METHODS(SingleComponentEffect, EditControllerEx1)

protected:
  BusList* getBusList(MediaType type, BusDirection dir);

  BusList audioInputs;
  BusList audioOutputs;
  BusList eventInputs;
  BusList eventOutputs;
  ProcessSetup processSetup;

private:
  // A second initialize without terminate is refused even when the host
  // passed no context (the SDK base only looks at the stored context).
  bool initialized = false;
};

}  // namespace Vst
}  // namespace Steinberg
