/*
 * Keeps the bus lists, the last processing setup and an initialized flag, and answers the host's
 * bus, setup and parameter calls from them. Derived classes fill the lists through the add calls
 * and the parameter container through addParameterObject; the host's bus calls pick their list
 * through getBusList. terminate empties the bus lists, so they have to be filled again after the
 * next initialize. queryInterface decides which base stands for an interface that several bases
 * share, and leaves the remaining ones to EditControllerEx1.
 */
#include "framework/vst3/SingleComponentEffect.h"

#include <new>

namespace Steinberg {
namespace Vst {

namespace {
// Creates a bus and hands it to the list. The returned pointer is borrowed: the list holds the
// reference, so it stays valid only while the bus is listed, unless the caller adds a reference.
template <typename B, typename... Args>
B* appendBus(BusList& list, Args... args)
{
  B* bus = new (std::nothrow) B(args...);
  if (!bus) return nullptr;
  try
  {
    // false makes the IPtr take over the reference the bus was created with instead of adding a
    // second one.
    list.push_back(IPtr<Bus>(bus, false));
  }
  catch (const std::bad_alloc&)
  {
    bus->release();
    return nullptr;
  }
  return bus;
}
}  // namespace

// Until the host calls setupProcessing, getProcessSetup answers realtime, 32-bit samples, blocks
// of up to 1024 and 44100 Hz.
SingleComponentEffect::SingleComponentEffect()
  : audioInputs(kAudio, kInput),
    audioOutputs(kAudio, kOutput),
    eventInputs(kEvent, kInput),
    eventOutputs(kEvent, kOutput),
    processSetup{kRealtime, kSample32, 1024, 44100.0}
{}

SingleComponentEffect::~SingleComponentEffect() = default;

tresult PLUGIN_API SingleComponentEffect::initialize(FUnknown* context)
{
  if (initialized) return kResultFalse;
  tresult result = EditControllerEx1::initialize(context);
  // Set only on success, so a failed initialize can be repeated without terminate.
  if (result == kResultOk) initialized = true;
  return result;
}

tresult PLUGIN_API SingleComponentEffect::terminate()
{
  // Bus pointers obtained earlier from the add and get calls may dangle from here on.
  removeAllBusses();
  initialized = false;
  return EditControllerEx1::terminate();
}

BusList* SingleComponentEffect::getBusList(MediaType type, BusDirection dir)
{
  // An unknown type or direction gives null, which getBusCount turns into 0 and the indexed calls
  // into an error.
  if (type == kAudio) return dir == kInput ? &audioInputs : dir == kOutput ? &audioOutputs : nullptr;
  if (type == kEvent) return dir == kInput ? &eventInputs : dir == kOutput ? &eventOutputs : nullptr;
  return nullptr;
}

int32 PLUGIN_API SingleComponentEffect::getBusCount(MediaType type, BusDirection dir)
{
  BusList* list = getBusList(type, dir);
  return list ? static_cast<int32>(list->size()) : 0;
}

tresult PLUGIN_API SingleComponentEffect::getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& info)
{
  BusList* list = getBusList(type, dir);
  if (!list || index < 0 || index >= static_cast<int32>(list->size())) return kInvalidArgument;
  // Type and direction come from the request that chose the list; the bus fills in its own
  // details.
  info.mediaType = type;
  info.direction = dir;
  return (*list)[index]->getInfo(info) ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API SingleComponentEffect::activateBus(MediaType type, BusDirection dir, int32 index, TBool state)
{
  BusList* list = getBusList(type, dir);
  if (!list || index < 0 || index >= static_cast<int32>(list->size())) return kInvalidArgument;
  (*list)[index]->setActive(state);
  return kResultTrue;
}

tresult PLUGIN_API SingleComponentEffect::setBusArrangements(SpeakerArrangement*, int32, SpeakerArrangement*, int32)
{
  // No arrangement proposed by the host is accepted; the buses stay as they were added. A derived
  // class that can change its layout overrides this.
  return kResultFalse;
}

tresult PLUGIN_API SingleComponentEffect::getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr)
{
  BusList* list = getBusList(kAudio, dir);
  if (!list || index < 0 || index >= static_cast<int32>(list->size())) return kResultFalse;
  // FCast checks the class at run time and gives null for a bus that is not an AudioBus.
  auto* bus = FCast<AudioBus>((*list)[index].get());
  if (!bus) return kResultFalse;
  arr = bus->getArrangement();
  return kResultTrue;
}

tresult PLUGIN_API SingleComponentEffect::canProcessSampleSize(int32 size)
{
  return size == kSample32 ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API SingleComponentEffect::setupProcessing(ProcessSetup& setup)
{
  // Copied whole and unchecked; a derived class that overrides this must call it, or
  // getProcessSetup keeps answering the old values.
  processSetup = setup;
  return kResultOk;
}

AudioBus* SingleComponentEffect::addAudioInput(const TChar* name, SpeakerArrangement arr, BusType busType, int32 flags)
{
  // The bus constructors take the arrangement, or the channel count, last, hence the changed order
  // of arguments.
  return appendBus<AudioBus>(audioInputs, name, busType, flags, arr);
}

AudioBus* SingleComponentEffect::addAudioOutput(const TChar* name, SpeakerArrangement arr, BusType busType, int32 flags)
{
  return appendBus<AudioBus>(audioOutputs, name, busType, flags, arr);
}

EventBus* SingleComponentEffect::addEventInput(const TChar* name, int32 channels, BusType busType, int32 flags)
{
  return appendBus<EventBus>(eventInputs, name, busType, flags, channels);
}

AudioBus* SingleComponentEffect::getAudioInput(int32 index)
{
  if (index < 0 || index >= static_cast<int32>(audioInputs.size())) return nullptr;
  return FCast<AudioBus>(audioInputs[index].get());
}

AudioBus* SingleComponentEffect::getAudioOutput(int32 index)
{
  if (index < 0 || index >= static_cast<int32>(audioOutputs.size())) return nullptr;
  return FCast<AudioBus>(audioOutputs[index].get());
}

void SingleComponentEffect::removeAudioInputBusses()
{
  audioInputs.clear();
}
void SingleComponentEffect::removeAudioOutputBusses()
{
  audioOutputs.clear();
}

void SingleComponentEffect::removeAllBusses()
{
  audioInputs.clear();
  audioOutputs.clear();
  eventInputs.clear();
  eventOutputs.clear();
}

tresult PLUGIN_API SingleComponentEffect::getParameterInfo(int32 paramIndex, ParameterInfo& info)
{
  if (paramIndex < 0 || paramIndex >= parameters.getParameterCount()) return kResultFalse;
  Parameter* parameter = parameters.getParameterByIndex(paramIndex);
  if (!parameter) return kResultFalse;
  info = parameter->getInfo();
  return kResultTrue;
}

Parameter* SingleComponentEffect::addParameterObject(Parameter* parameter)
{
  if (!parameter) return nullptr;
  try
  {
    return parameters.addParameter(parameter);
  }
  catch (const std::bad_alloc&)
  {
    // Whether the container already adopted the reference depends on
    // where the allocation failed; leaking one object under memory
    // exhaustion is better than releasing it twice.
    parameters.removeAll();
    return nullptr;
  }
}

tresult PLUGIN_API SingleComponentEffect::queryInterface(const TUID iid, void** obj)
{
  if (!obj) return kInvalidArgument;
  // The component and the controller are one object: nothing to connect.
  if (FUnknownPrivate::iidEqual(iid, IConnectionPoint::iid))
  {
    *obj = nullptr;
    return kNoInterface;
  }
  if (FUnknownPrivate::iidEqual(iid, FUnknown::iid))
  {
    // Several bases carry an FUnknown, each at its own address. Hosts compare FUnknown pointers to
    // tell objects apart, so this request must give the same one each time.
    addRef();
    *obj = static_cast<FUnknown*>(static_cast<IAudioProcessor*>(this));
    return kResultOk;
  }
  // On a match the macro casts, adds a reference and returns, so later tests run only for other
  // IDs.
  QUERY_INTERFACE(iid, obj, IComponent::iid, IComponent)
  QUERY_INTERFACE(iid, obj, IAudioProcessor::iid, IAudioProcessor)
  if (FUnknownPrivate::iidEqual(iid, IPluginBase::iid))
  {
    // IPluginBase is reached through both the component and the controller; the inner cast picks
    // the component's, as a direct cast would be ambiguous.
    addRef();
    *obj = static_cast<IPluginBase*>(static_cast<IComponent*>(this));
    return kResultOk;
  }
  return EditControllerEx1::queryInterface(iid, obj);
}

}  // namespace Vst
}  // namespace Steinberg
