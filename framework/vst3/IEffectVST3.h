#pragma once
// The VST 3 face of a plug-in object: one object that is at once the audio
// processor and the edit controller. It registers the host-visible buses and
// parameters, drives the base's channel and buffer machinery from the host's
// process calls, applies host automation, carries the state stream and
// forwards the editor's edits to the host.
//
// Threads: process() runs on the host's audio thread and never waits: it
// only tries the base's mutex. With it, the block applies the host's
// parameter changes (and any an earlier block kept) and runs under it;
// without it (the main thread is restoring a state or applying an editor
// change), the block keeps the last point of each queue for the next block
// and runs on the values of its last block (IEffectBase::RunsOnLastValues).
// Everything else, setActive, setupProcessing and setBusArrangements
// included, runs on the host's main thread. The state calls and the
// editor's SetParameterFromGUI take the mutex only to read or apply values:
// streams are read and written and the host is told outside it.
// Controller-side parameter calls take no lock: IParam values are atomic, and
// the host-bypass value the controller answers is an atomic of its own
// (mHostBypass).
//
// The definitions are split by interface: IEffectVST3Processor.cpp holds
// the processor side (IComponent activation, IAudioProcessor's bus
// arrangements, set-up and process), IEffectVST3Controller.cpp the
// controller side (construction, initialize, state, IEditController,
// IUnitInfo, edits and views).
#include <atomic>

#include "framework/IEffectBase.h"
#include "framework/IEffectStructs.h"
#include "framework/vst3/SingleComponentEffect.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"
#include "util/ptrlist.h"

class IEffectVST3View;

class IEffectVST3 : public IEffectBase, public Steinberg::Vst::SingleComponentEffect
{
public:
  // Host-visible IDs of the adapter's own parameters.
  static constexpr Steinberg::Vst::ParamID kBypassParamID = 0x62706173;  // 'bpas'
  static constexpr Steinberg::Vst::ParamID kPresetParamID = 0x70727374;  // 'prst'

  IEffectVST3(IEffectInstanceInfo instanceInfo, int nParams, const char* channelIOStr, int nPresets,
              const char* effectName, const char* productName, const char* mfrName, int vendorVersion, int uniqueID,
              int mfrID, int latency, bool plugDoesMidi, bool plugDoesChunks, bool plugIsInst, int nSidechainChannels);
  ~IEffectVST3() override;

  using tresult = Steinberg::tresult;
  using int32 = Steinberg::int32;
  using uint32 = Steinberg::uint32;
  using IBStream = Steinberg::IBStream;
  using FUnknown = Steinberg::FUnknown;

  // IPluginBase
  tresult PLUGIN_API initialize(FUnknown* context) override;
  tresult PLUGIN_API terminate() override;

  // IComponent
  tresult PLUGIN_API setActive(Steinberg::TBool state) override;
  // The component state is the controller state: one object holds both.
  tresult PLUGIN_API getProcessorState(IBStream* state) override;
  tresult PLUGIN_API setProcessorState(IBStream* state) override;

  // IAudioProcessor
  tresult PLUGIN_API setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs, int32 numIns,
                                        Steinberg::Vst::SpeakerArrangement* outputs, int32 numOuts) override;
  tresult PLUGIN_API canProcessSampleSize(int32 symbolicSampleSize) override;
  uint32 PLUGIN_API getLatencySamples() override;
  tresult PLUGIN_API setupProcessing(Steinberg::Vst::ProcessSetup& setup) override;
  tresult PLUGIN_API process(Steinberg::Vst::ProcessData& data) override;
  uint32 PLUGIN_API getTailSamples() override;

  // IEditController
  tresult PLUGIN_API setComponentState(IBStream* state) override;
  tresult PLUGIN_API setEditorState(IBStream* state) override;
  tresult PLUGIN_API getEditorState(IBStream* state) override;
  tresult PLUGIN_API getParamStringByValue(Steinberg::Vst::ParamID tag, Steinberg::Vst::ParamValue valueNormalized,
                                           Steinberg::Vst::String128 string) override;
  tresult PLUGIN_API getParamValueByString(Steinberg::Vst::ParamID tag, Steinberg::Vst::TChar* string,
                                           Steinberg::Vst::ParamValue& valueNormalized) override;
  Steinberg::Vst::ParamValue PLUGIN_API plainParamToNormalized(Steinberg::Vst::ParamID tag,
                                                               Steinberg::Vst::ParamValue plainValue) override;
  Steinberg::Vst::ParamValue PLUGIN_API getParamNormalized(Steinberg::Vst::ParamID tag) override;
  tresult PLUGIN_API setParamNormalized(Steinberg::Vst::ParamID tag, Steinberg::Vst::ParamValue value) override;
  Steinberg::IPlugView* PLUGIN_API createView(Steinberg::FIDString name) override;

  // IUnitInfo
  int32 PLUGIN_API getUnitCount() override;
  tresult PLUGIN_API getUnitInfo(int32 unitIndex, Steinberg::Vst::UnitInfo& info) override;
  int32 PLUGIN_API getProgramListCount() override;
  tresult PLUGIN_API getProgramListInfo(int32 listIndex, Steinberg::Vst::ProgramListInfo& info) override;
  tresult PLUGIN_API getProgramName(Steinberg::Vst::ProgramListID listId, int32 programIndex,
                                    Steinberg::Vst::String128 name) override;
  tresult PLUGIN_API getProgramInfo(Steinberg::Vst::ProgramListID, int32, Steinberg::Vst::CString,
                                    Steinberg::Vst::String128) override
  {
    return Steinberg::kNotImplemented;
  }
  tresult PLUGIN_API hasProgramPitchNames(Steinberg::Vst::ProgramListID, int32) override
  {
    return Steinberg::kNotImplemented;
  }
  tresult PLUGIN_API getProgramPitchName(Steinberg::Vst::ProgramListID, int32, Steinberg::int16,
                                         Steinberg::Vst::String128) override
  {
    return Steinberg::kNotImplemented;
  }
  Steinberg::Vst::UnitID PLUGIN_API getSelectedUnit() override { return 0; }
  tresult PLUGIN_API selectUnit(Steinberg::Vst::UnitID) override { return Steinberg::kNotImplemented; }
  tresult PLUGIN_API getUnitByBus(Steinberg::Vst::MediaType, Steinberg::Vst::BusDirection, int32, int32,
                                  Steinberg::Vst::UnitID&) override
  {
    return Steinberg::kNotImplemented;
  }
  tresult PLUGIN_API setUnitProgramData(int32, int32, IBStream*) override { return Steinberg::kNotImplemented; }

  // Edits to the host (kResultFalse while the host has set no handler).
  tresult beginEdit(Steinberg::Vst::ParamID tag) override;
  tresult performEdit(Steinberg::Vst::ParamID tag, Steinberg::Vst::ParamValue valueNormalized) override;
  tresult endEdit(Steinberg::Vst::ParamID tag) override;

  // IEffectBase hooks the adapter supplies.
  void PopupHostContextMenuForParam(int paramIdx, int x, int y) override;
  void BeginInformHostOfParamChange(int paramIdx) override;
  void InformHostOfParamChange(int paramIdx, double normalizedValue) override;
  void EndInformHostOfParamChange(int paramIdx) override;
  void InformHostOfProgramChange() override {}
  bool IsRenderingOffline() override;
  int GetSamplePos() override;
  double GetTempo() override;
  void GetTimeSig(int* pNum, int* pDenom) override;
  void GetTime(ITimeInfo* pTimeInfo) override;
  void ResizeGraphics(int w, int h) override;
  void SetLatency(int samples) override;
  bool SendMidiMsg(IMidiMsg*) override { return false; }

  static Steinberg::Vst::SpeakerArrangement getSpeakerArrForChans(int32 channels);

  // Editor views made by createView (not owned). A view that goes away
  // empties the whole list.
  void addDependentView(IEffectVST3View* view);
  void removeDependentView(IEffectVST3View* view);
  int NDependentViews() const { return mViews.GetSize(); }
  IEffectVST3View* GetDependentView(int idx) const { return mViews.Get(idx); }

  // FUnknown and object identity go to the SDK base.
  tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override
  {
    return SingleComponentEffect::queryInterface(iid, obj);
  }
  uint32 PLUGIN_API addRef() override { return SingleComponentEffect::addRef(); }
  uint32 PLUGIN_API release() override { return SingleComponentEffect::release(); }
  OBJ_METHODS(IEffectVST3, SingleComponentEffect)

private:
  bool IsPlugParamID(Steinberg::Vst::ParamID id) const { return id < static_cast<Steinberg::Vst::ParamID>(NParams()); }
  // Instruments register no host bypass (initialize).
  bool HasBypassParam() const { return !IsInst(); }
  // Both sides' bypass; the caller holds the mutex.
  void SetHostBypass(bool bypassed);
  // Writes the chunk and the bypass word; each takes the mutex only while it
  // copies values.
  tresult WriteState(IBStream* state);
  tresult ReadState(IBStream* state);
  // Audio thread, with the mutex: one host value, held to [0, 1].
  void ApplyHostValue(Steinberg::Vst::ParamID id, double value);
  void ApplyParameterChanges(Steinberg::Vst::IParameterChanges* changes);
  // Audio thread, without the mutex: the last point of each queue is kept
  // (a later one replaces an earlier one) until a block can apply it.
  void KeepParameterChanges(Steinberg::Vst::IParameterChanges* changes);
  void ApplyKeptChanges();
  // Slot of a host ID among the kept values; -1 for an ID the adapter
  // does not know.
  int KeptSlot(Steinberg::Vst::ParamID id) const;
  void ApplyMidiEvents(Steinberg::Vst::IEventList* events);
  // Connects and attaches the host's buffers; false when they are unusable.
  bool AttachHostBuffers(Steinberg::Vst::ProcessData& data, bool use64);

  int mSidechainChannels;
  bool mSidechainActive = false;
  Steinberg::Vst::ProcessContext mProcessContext{};  // the last block's, audio thread
  PtrList<IEffectVST3View> mViews{false};
  // The host bypass as the controller answers it and the state stores it:
  // the host's latest value, set on the controller (setParamNormalized) or
  // through process, which also sets mIsBypassed. The processing side
  // reads only mIsBypassed, so a value set on the controller takes effect
  // when the host sends it in a block.
  std::atomic<bool> mHostBypass{false};
  // Audio thread only. The processing side's bypass for the running block:
  // mIsBypassed as the last block that held the mutex found it.
  bool mBlockBypassed = false;
  // Audio thread only: the kept host values, one slot per plug-in parameter,
  // then the host bypass and the preset, and whether each slot holds one.
  // Sized at construction, so keeping allocates nothing.
  TypedBuf<double> mKeptValues;
  TypedBuf<unsigned char> mKeptFlags;
  bool mHasKept = false;
};
