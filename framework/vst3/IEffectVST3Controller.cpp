// IEffectVST3, controller side: construction and initialize (buses,
// parameters, units), the state stream, controller-side parameter calls,
// units and program list, edits to the host, latency, and editor views.
#include "framework/vst3/IEffectVST3.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string_view>

#include "framework/vst3/IEffectParameter.h"
#include "framework/vst3/IEffectVST3View.h"
#include "framework/vst3/VST3Text.h"
#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/vst/ivstcontextmenu.h"
#include "pluginterfaces/vst/ivsthostapplication.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

constexpr int kString128Units = 128;

}  // namespace

IEffectVST3::IEffectVST3(IEffectInstanceInfo /*instanceInfo*/, int nParams, const char* channelIOStr, int nPresets,
                         const char* effectName, const char* productName, const char* mfrName, int vendorVersion,
                         int uniqueID, int mfrID, int latency, bool plugDoesMidi, bool plugDoesChunks, bool plugIsInst,
                         int nSidechainChannels)
  : IEffectBase(nParams, channelIOStr, nPresets, effectName, productName, mfrName, vendorVersion, uniqueID, mfrID,
                latency, plugDoesMidi, plugDoesChunks, plugIsInst, kAPIVST3),
    mSidechainChannels(nSidechainChannels)
{
  ConnectChannelsAndMakeDelay();

  // Zeroed: no slot holds a kept value yet. setupProcessing checks the size.
  const int nKept = KeptSlot(kPresetParamID) + 1;
  if (mKeptValues.Resize(nKept) == nKept) mKeptFlags.Resize(nKept);

  SetInputBusLabel(0, "Main Input");
  if (mSidechainChannels) SetInputBusLabel(1, "Aux Input");

  if (plugIsInst)
  {
    char label[32];
    for (int k = 0; k < NOutChannels() / 2; ++k)
    {
      std::snprintf(label, sizeof(label), "Output %i", k + 1);
      SetOutputBusLabel(k, label);
    }
  }
  else
  {
    SetOutputBusLabel(0, "Output");
  }
}

IEffectVST3::~IEffectVST3() = default;

// ---------------------------------------------------------------------------
// Life cycle

tresult PLUGIN_API IEffectVST3::initialize(FUnknown* context)
{
  tresult result = SingleComponentEffect::initialize(context);

  FUnknownPtr<IHostApplication> app(context);
  if (app)
  {
    // A host that gives no name still identifies, as one not in the list.
    String128 name16{};
    app->getName(name16);
    name16[kString128Units - 1] = 0;
    char name[kString128Units];
    VST3Text::Narrow(name16, name, kString128Units);
    SetHost(name, 0);
  }

  if (result == kResultOk)
  {
    String128 label;
    const int nMainIn = NInChannels() - mSidechainChannels;
    if (nMainIn >= 1 && nMainIn <= 6)
    {
      VST3Text::Widen(GetInputBusLabel(0), label, kString128Units);
      addAudioInput(label, getSpeakerArrForChans(nMainIn));
    }

    if (IsInst())
    {
      for (int k = 0; k < NOutChannels() / 2; ++k)
      {
        VST3Text::Widen(GetOutputBusLabel(k), label, kString128Units);
        addAudioOutput(label, SpeakerArr::kStereo);
      }
    }
    else
    {
      VST3Text::Widen(GetOutputBusLabel(0), label, kString128Units);
      addAudioOutput(label, getSpeakerArrForChans(NOutChannels()));
    }

    if (mSidechainChannels)
    {
      if (mSidechainChannels > 2) mSidechainChannels = 2;
      VST3Text::Widen(GetInputBusLabel(1), label, kString128Units);
      addAudioInput(label, getSpeakerArrForChans(mSidechainChannels), kAux, 0);
    }

    if (DoesMIDI()) addEventInput(STR16("MIDI Input"), 1);

    if (NPresets() >= 1)
      addParameterObject(new Parameter(
          STR16("Preset"), kPresetParamID, STR16(""), 0.0, NPresets(), ParameterInfo::kIsProgramChange, kRootUnitId));

    if (HasBypassParam())
    {
      auto* bypass =
          new StringListParameter(STR16("Bypass"),
                                  kBypassParamID,
                                  nullptr,
                                  ParameterInfo::kCanAutomate | ParameterInfo::kIsList | ParameterInfo::kIsBypass,
                                  kRootUnitId);
      bypass->appendString(STR16("off"));
      bypass->appendString(STR16("on"));
      addParameterObject(bypass);
    }

    for (int i = 0; i < NParams(); ++i)
    {
      IParam* param = GetParam(i);
      UnitID unit = kRootUnitId;
      const char* group = param->GetParamGroupForHost();
      if (group && group[0])
      {
        int groupIdx = AddParamGroup(group);
        unit = groupIdx >= 0 ? groupIdx + 1 : kRootUnitId;
      }
      addParameterObject(new IEffectParameter(param, static_cast<ParamID>(i), unit));
    }
  }

  OnHostIdentified();
  RestorePreset(0);
  return result;
}

tresult PLUGIN_API IEffectVST3::terminate()
{
  return SingleComponentEffect::terminate();
}

// ---------------------------------------------------------------------------
// State

// Neither holds the mutex while it reads or writes the host's stream or
// allocates: the mutex is held only while values are copied.
tresult IEffectVST3::WriteState(IBStream* state)
{
  ByteChunk chunk;
  int32 bypassed = 0;
  {
    // Room for the parameter chunk first, so the copy under the mutex
    // allocates nothing; the parameters and the bypass as one cut between
    // blocks.
    if (!chunk.Reserve(NParams() * static_cast<int>(sizeof(double)))) return kResultFalse;
    RecursiveMutex::Lock lock(mMutex);
    if (!SerializeState(&chunk)) return kResultFalse;
    // The host's latest bypass, also one it set on the controller before
    // any block carried it.
    bypassed = mHostBypass.load(std::memory_order_relaxed) ? 1 : 0;
  }
  if (chunk.Size() > 0) state->write(chunk.GetBytes(), chunk.Size(), nullptr);
  state->write(&bypassed, sizeof(bypassed), nullptr);
  return kResultOk;
}

tresult IEffectVST3::ReadState(IBStream* state)
{
  ByteChunk chunk;
  if (!SerializeState(&chunk)) return kResultFalse;
  const int n = chunk.Size();
  if (n <= 0) return kResultFalse;

  // The whole stream is read before anything is applied, so a refused
  // state changes no parameter, no bypass and no control.
  ByteChunk incoming;
  if (incoming.PutChunk(&chunk) != n) return kResultFalse;
  int32 got = 0;
  state->read(incoming.GetBytes(), n, &got);
  // An empty or truncated chunk is no state.
  if (got != n) return kResultFalse;
  // The bypass word holds what the stream delivers (nothing: not
  // bypassed); a read that fails refuses the state.
  int32 bypassed = 0;
  if (state->read(&bypassed, sizeof(bypassed), nullptr) != kResultOk) return kResultFalse;

  {
    // One step for a block: it sees all of the state or none of it.
    RecursiveMutex::Lock lock(mMutex);
    UnserializeState(&incoming, 0);
    SetHostBypass(bypassed != 0);
  }
  RedrawParamControls();
  return kResultOk;
}

tresult PLUGIN_API IEffectVST3::getEditorState(IBStream* state)
{
  if (!state) return kInvalidArgument;
  return WriteState(state);
}

tresult PLUGIN_API IEffectVST3::setEditorState(IBStream* state)
{
  if (!state) return kInvalidArgument;
  return ReadState(state);
}

tresult PLUGIN_API IEffectVST3::getProcessorState(IBStream* state)
{
  return getEditorState(state);
}

tresult PLUGIN_API IEffectVST3::setProcessorState(IBStream* state)
{
  return setEditorState(state);
}

tresult PLUGIN_API IEffectVST3::setComponentState(IBStream* /*state*/)
{
  // The one object already holds the state the component was given.
  return kResultOk;
}

// ---------------------------------------------------------------------------
// Controller-side parameter calls (no lock: IParam values are atomic)

ParamValue PLUGIN_API IEffectVST3::getParamNormalized(ParamID tag)
{
  if (tag == kBypassParamID) return mHostBypass.load(std::memory_order_relaxed) ? 1.0 : 0.0;
  if (IsPlugParamID(tag)) return GetParam(static_cast<int>(tag))->GetNormalized();
  return 0.0;
}

tresult PLUGIN_API IEffectVST3::setParamNormalized(ParamID tag, ParamValue value)
{
  const bool bypass = tag == kBypassParamID && HasBypassParam();
  if (!IsPlugParamID(tag) && !bypass) return kResultFalse;
  if (std::isnan(value)) return kInvalidArgument;
  if (bypass)
  {
    // Answered from now on; the processing side takes the value when the
    // host sends it in a block, as for every parameter.
    mHostBypass.store(value > 0.5, std::memory_order_relaxed);
    return kResultOk;
  }
  GetParam(static_cast<int>(tag))->SetNormalized(value < 0.0 ? 0.0 : value > 1.0 ? 1.0 : value);
  return kResultOk;
}

ParamValue PLUGIN_API IEffectVST3::plainParamToNormalized(ParamID tag, ParamValue plainValue)
{
  if (IsPlugParamID(tag)) return GetParam(static_cast<int>(tag))->GetNormalized(plainValue);
  return plainValue;
}

tresult PLUGIN_API IEffectVST3::getParamStringByValue(ParamID tag, ParamValue valueNormalized, String128 string)
{
  if (!string) return kResultFalse;
  if (tag == kBypassParamID && HasBypassParam())
  {
    // The same threshold process applies.
    VST3Text::Widen(valueNormalized > 0.5 ? "On" : "Off", string, kString128Units);
    return kResultOk;
  }
  if (!IsPlugParamID(tag)) return kResultFalse;
  char display[IParam::kDisplayBufSize];
  GetParam(static_cast<int>(tag))->GetDisplayForHost(valueNormalized, true, display, true);
  VST3Text::Widen(display, string, kString128Units);
  return kResultOk;
}

tresult PLUGIN_API IEffectVST3::getParamValueByString(ParamID tag, TChar* string, ParamValue& valueNormalized)
{
  Parameter* parameter = getParameterObject(tag);
  if (!parameter || !string) return kResultFalse;
  // The texts getParamStringByValue gives for the bypass read back too,
  // beside the list's own entries.
  if (tag == kBypassParamID && HasBypassParam())
  {
    const std::basic_string_view<TChar> text(string);
    if (text == STR16("Off") || text == STR16("On"))
    {
      valueNormalized = text == STR16("On") ? 1.0 : 0.0;
      return kResultOk;
    }
  }
  // The SDK's own parameters read numbers through a UTF-16 conversion that
  // throws on text that is not UTF-16; no exception may reach the host.
  try
  {
    return parameter->fromString(string, valueNormalized) ? kResultOk : kResultFalse;
  }
  catch (const std::exception&)
  {
    return kResultFalse;
  }
}

// ---------------------------------------------------------------------------
// Units and program list

int32 PLUGIN_API IEffectVST3::getUnitCount()
{
  return NParamGroups() + 1;
}

tresult PLUGIN_API IEffectVST3::getUnitInfo(int32 unitIndex, UnitInfo& info)
{
  if (unitIndex == 0)
  {
    info.id = kRootUnitId;
    info.parentUnitId = kNoParentUnitId;
    VST3Text::Widen("Root Unit", info.name, kString128Units);
    info.programListId = kNoProgramListId;
    return kResultOk;
  }
  if (unitIndex >= 1 && unitIndex <= NParamGroups())
  {
    info.id = unitIndex;
    info.parentUnitId = kRootUnitId;
    VST3Text::Widen(GetParamGroup(unitIndex - 1), info.name, kString128Units);
    info.programListId = kNoProgramListId;
    return kResultOk;
  }
  return kResultFalse;
}

int32 PLUGIN_API IEffectVST3::getProgramListCount()
{
  return 0;
}

tresult PLUGIN_API IEffectVST3::getProgramListInfo(int32 listIndex, ProgramListInfo& info)
{
  if (listIndex != 0) return kResultFalse;
  info.id = kPresetParamID;
  VST3Text::Widen("Factory Presets", info.name, kString128Units);
  info.programCount = NPresets();
  return kResultOk;
}

tresult PLUGIN_API IEffectVST3::getProgramName(ProgramListID listId, int32 programIndex, String128 name)
{
  if (listId != static_cast<ProgramListID>(kPresetParamID) || !name) return kResultFalse;
  VST3Text::Widen(GetPresetName(programIndex), name, kString128Units);
  return kResultOk;
}

// ---------------------------------------------------------------------------
// Edits and the host's context menu

tresult IEffectVST3::beginEdit(ParamID tag)
{
  return componentHandler ? componentHandler->beginEdit(tag) : kResultFalse;
}

tresult IEffectVST3::performEdit(ParamID tag, ParamValue valueNormalized)
{
  return componentHandler ? componentHandler->performEdit(tag, valueNormalized) : kResultFalse;
}

tresult IEffectVST3::endEdit(ParamID tag)
{
  return componentHandler ? componentHandler->endEdit(tag) : kResultFalse;
}

void IEffectVST3::BeginInformHostOfParamChange(int paramIdx)
{
  beginEdit(static_cast<ParamID>(paramIdx));
}

void IEffectVST3::InformHostOfParamChange(int paramIdx, double normalizedValue)
{
  performEdit(static_cast<ParamID>(paramIdx), normalizedValue);
}

void IEffectVST3::EndInformHostOfParamChange(int paramIdx)
{
  endEdit(static_cast<ParamID>(paramIdx));
}

void IEffectVST3::PopupHostContextMenuForParam(int paramIdx, int x, int y)
{
  if (!componentHandler || mViews.GetSize() == 0 || !mViews.Get(0)) return;
  FUnknownPtr<IComponentHandler3> handler3(componentHandler);
  if (!handler3) return;
  const ParamID id = static_cast<ParamID>(paramIdx);
  IContextMenu* menu = handler3->createContextMenu(mViews.Get(0), &id);
  if (menu)
  {
    menu->popup(x, y);
    menu->release();
  }
}

// ---------------------------------------------------------------------------
// Latency and editor size

void IEffectVST3::SetLatency(int samples)
{
  IEffectBase::SetLatency(samples);
  if (componentHandler)
  {
    FUnknownPtr<IComponentHandler> handler(componentHandler);
    if (handler) handler->restartComponent(kLatencyChanged);
  }
}

void IEffectVST3::ResizeGraphics(int w, int h)
{
  if (mGraphics && mViews.GetSize() > 0 && mViews.Get(0)) mViews.Get(0)->resize(w, h);
}

// ---------------------------------------------------------------------------
// Editor views

IPlugView* PLUGIN_API IEffectVST3::createView(FIDString name)
{
  if (!name || std::strcmp(name, "editor") != 0) return nullptr;
  auto* view = new (std::nothrow) IEffectVST3View(this);
  if (!view) return nullptr;
  addDependentView(view);
  return view;
}

void IEffectVST3::addDependentView(IEffectVST3View* view)
{
  mViews.Add(view);
}

void IEffectVST3::removeDependentView(IEffectVST3View* /*view*/)
{
  mViews.Empty();
}
