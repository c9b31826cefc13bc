// A small VST 3 module for the host's tests, written straight on the
// interfaces: a processor and a separate edit controller (two classes, an
// IPluginFactory without the newer factory interfaces), one "Gain"
// parameter (plain 0 to 2) and a fixed latency of kLatency samples:
// output[n] = gain * input[n - kLatency]. The state is the normalized gain as
// one double. It shows what VARNOK cannot: the separate-controller path,
// state handed from component to controller, and latency compensation.
#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "pluginterfaces/vst/vstspeaker.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// A gain with a short delay, packed as a loadable VST 3 module. The host calls ModuleEntry, takes
// a Factory from GetPluginFactory and has it create the Processor and the Controller by class ID.
// Those two share no memory: the gain travels between them as the double that Processor::getState
// writes and ReadGain parses in Controller::setComponentState. Both keep the gain normalized and
// double it only to make sound or plain values. Before process runs, the channel arrangement and
// sample size must be set and setActive must have sized and cleared the delay lines.
constexpr int kLatency = 7;
constexpr ParamID kGainId = 10;
// The factory lists these two IDs and getControllerClassId returns the second one, so all three
// places must use the same bytes or a host cannot find the controller that belongs to the
// processor.
const TUID kProcessorCid = INLINE_UID(0x46495854, 0x50524F43, 0x00000001, 0x00000001);
const TUID kControllerCid = INLINE_UID(0x46495854, 0x43545254, 0x00000001, 0x00000002);

// Widens one char at a time, so it suits plain ASCII only. "Gain" fills elements 0 to 3 and puts
// the terminator in element 4.
void Copy16(String128 to, const char* from)
{
  int i = 0;
  // Stopping at 127 keeps the last of the 128 elements for the terminator; longer text is cut.
  for (; from[i] && i < 127; ++i) to[i] = static_cast<TChar>(from[i]);
  to[i] = 0;
}

// Reference counting shared by the fixture's objects.
template <typename Self>
class RefCounted
{
public:
  uint32 AddRef() { return ++mRefs; }
  // The counter is a member and cannot find its owner, so the owner passes itself in. The delete
  // goes through Self, which must therefore be the class that was created with new.
  uint32 Release(Self* self)
  {
    // The result is kept in a local because mRefs dies with the object on the next line. The
    // atomic decrement lets just one caller see zero, even when two threads release at once.
    const uint32 left = --mRefs;
    if (left == 0) delete self;
    return left;
  }

private:
  // A new object starts with one reference, which belongs to whoever called new.
  std::atomic<uint32> mRefs{1};
};

// Each interface base brings its own addRef and release; one pair of overrides here serves them
// all with a single count. The macro also declares mCount, so use it once per class and in a
// public section.
#define FIXTURE_REFCOUNT(Self)         \
  uint32 PLUGIN_API addRef() override  \
  {                                    \
    return mCount.AddRef();            \
  }                                    \
  uint32 PLUGIN_API release() override \
  {                                    \
    return mCount.Release(this);       \
  }                                    \
  RefCounted<Self> mCount;

// Leaves *gain untouched unless the whole read succeeds, so a bad state keeps the gain that was
// set before.
bool ReadGain(IBStream* state, double* gain)
{
  double value = 0.0;
  int32 got = 0;
  // The range tests are written as negated comparisons so that NaN is refused too: NaN >= 0.0 is
  // false, and its negation makes the condition true. A stream that ends early fails on the byte
  // count.
  if (!state || state->read(&value, sizeof value, &got) != kResultOk || got != sizeof value || !(value >= 0.0) ||
      !(value <= 1.0))
    return false;
  *gain = value;
  return true;
}

class Processor : public IComponent, public IAudioProcessor, public IConnectionPoint
{
public:
  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
  {
    // FUnknown can be reached through three bases. It is answered with the IComponent pointer
    // every time, since hosts compare FUnknown pointers to tell whether two interfaces belong to
    // one object.
    if (FUnknownPrivate::iidEqual(iid, IComponent::iid) || FUnknownPrivate::iidEqual(iid, IPluginBase::iid) ||
        FUnknownPrivate::iidEqual(iid, FUnknown::iid))
      *obj = static_cast<IComponent*>(this);
    else if (FUnknownPrivate::iidEqual(iid, IAudioProcessor::iid))
      *obj = static_cast<IAudioProcessor*>(this);
    else if (FUnknownPrivate::iidEqual(iid, IConnectionPoint::iid))
      *obj = static_cast<IConnectionPoint*>(this);
    else
    {
      *obj = nullptr;
      return kNoInterface;
    }
    // The pointer handed out carries its own reference, which the caller must release.
    addRef();
    return kResultOk;
  }
  FIXTURE_REFCOUNT(Processor)

  tresult PLUGIN_API initialize(FUnknown*) override { return kResultOk; }
  tresult PLUGIN_API terminate() override { return kResultOk; }
  tresult PLUGIN_API getControllerClassId(TUID classId) override
  {
    std::memcpy(classId, kControllerCid, sizeof(TUID));
    return kResultOk;
  }
  tresult PLUGIN_API setIoMode(IoMode) override { return kNotImplemented; }
  // One audio bus in each direction and no event buses.
  int32 PLUGIN_API getBusCount(MediaType type, BusDirection) override { return type == kAudio ? 1 : 0; }
  tresult PLUGIN_API getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) override
  {
    if (type != kAudio || index != 0) return kInvalidArgument;
    bus.mediaType = kAudio;
    bus.direction = dir;
    // Follows the last arrangement that setBusArrangements accepted; stereo until then.
    bus.channelCount = mChannels;
    Copy16(bus.name, dir == kInput ? "In" : "Out");
    bus.busType = kMain;
    bus.flags = BusInfo::kDefaultActive;
    return kResultOk;
  }
  tresult PLUGIN_API getRoutingInfo(RoutingInfo&, RoutingInfo&) override { return kNotImplemented; }
  tresult PLUGIN_API activateBus(MediaType, BusDirection, int32, TBool) override { return kResultOk; }
  tresult PLUGIN_API setActive(TBool state) override
  {
    // Activation starts from silence, so no sound from an earlier run leaks into the next. The
    // lines lie one after the other in a single vector: stereo takes 7 * 2 = 14 doubles.
    if (state) mDelay.assign(static_cast<size_t>(kLatency) * mChannels, 0.0);
    return kResultOk;
  }
  tresult PLUGIN_API setState(IBStream* state) override { return ReadGain(state, &mGain) ? kResultOk : kResultFalse; }
  tresult PLUGIN_API getState(IBStream* state) override
  {
    // The && binds tighter than the ?:, so a null stream gives kResultFalse without a write.
    return state && state->write(&mGain, sizeof mGain, nullptr) == kResultOk ? kResultOk : kResultFalse;
  }

  tresult PLUGIN_API setBusArrangements(SpeakerArrangement* ins, int32 numIns, SpeakerArrangement* outs,
                                        int32 numOuts) override
  {
    // Input and output must have the same arrangement, because process maps channel c straight to
    // channel c.
    if (numIns != 1 || numOuts != 1 || ins[0] != outs[0]) return kResultFalse;
    const int n = SpeakerArr::getChannelCount(ins[0]);
    if (n < 1 || n > 2) return kResultFalse;
    // Only the count changes here; the delay lines take their new size at the next
    // setActive(true).
    mChannels = n;
    return kResultOk;
  }
  tresult PLUGIN_API getBusArrangement(BusDirection, int32 index, SpeakerArrangement& arr) override
  {
    if (index != 0) return kInvalidArgument;
    arr = mChannels == 1 ? SpeakerArr::kMono : SpeakerArr::kStereo;
    return kResultOk;
  }
  tresult PLUGIN_API canProcessSampleSize(int32 size) override
  {
    return size == kSample32 || size == kSample64 ? kResultTrue : kResultFalse;
  }
  uint32 PLUGIN_API getLatencySamples() override { return kLatency; }
  tresult PLUGIN_API setupProcessing(ProcessSetup& setup) override
  {
    mSampleSize = setup.symbolicSampleSize;
    return kResultOk;
  }
  tresult PLUGIN_API setProcessing(TBool) override { return kResultOk; }
  tresult PLUGIN_API process(ProcessData& data) override
  {
    // Parameters are read before the early return below, so a call without samples still updates
    // the gain.
    if (IParameterChanges* changes = data.inputParameterChanges)
    {
      for (int32 i = 0; i < changes->getParameterCount(); ++i)
      {
        IParamValueQueue* q = changes->getParameterData(i);
        int32 offset = 0;
        ParamValue v = 0;
        // Takes the last point of the block and ignores its offset. With points at offsets 0 and
        // 100 the whole block plays with the value of the second; there is no ramp.
        if (q && q->getParameterId() == kGainId && q->getPoint(q->getPointCount() - 1, offset, v) == kResultOk)
          mGain = v;
      }
    }
    if (data.numSamples == 0 || data.numInputs < 1 || data.numOutputs < 1) return kResultOk;
    const int nch = data.inputs[0].numChannels;
    for (int c = 0; c < nch && c < data.outputs[0].numChannels; ++c)
    {
      // Channel 0 owns elements 0 to 6 and channel 1 elements 7 to 13.
      double* line = &mDelay[static_cast<size_t>(c) * kLatency];
      for (int32 i = 0; i < data.numSamples; ++i)
      {
        // The input is read before the output is written, so a host may pass the same buffer for
        // both.
        const double x =
            mSampleSize == kSample64 ? data.inputs[0].channelBuffers64[c][i] : data.inputs[0].channelBuffers32[c][i];
        // line[0] is the oldest sample and is read before the new one goes in. input[0] enters at
        // line[6], moves down one place per sample and comes out at i = 7; after activation the
        // first seven outputs are zero.
        const double y = line[0] * 2.0 * mGain;
        // Source and target overlap by five elements, which memmove allows and memcpy does not.
        std::memmove(line, line + 1, sizeof(double) * (kLatency - 1));
        line[kLatency - 1] = x;
        if (mSampleSize == kSample64)
          data.outputs[0].channelBuffers64[c][i] = y;
        else
          data.outputs[0].channelBuffers32[c][i] = static_cast<float>(y);
      }
    }
    return kResultOk;
  }
  uint32 PLUGIN_API getTailSamples() override { return 0; }

  tresult PLUGIN_API connect(IConnectionPoint* other) override { return other ? kResultOk : kInvalidArgument; }
  tresult PLUGIN_API disconnect(IConnectionPoint*) override { return kResultOk; }
  tresult PLUGIN_API notify(IMessage*) override { return kResultOk; }

public:
  virtual ~Processor() = default;

private:
  int mChannels = 2;
  int32 mSampleSize = kSample32;
  // Normalized 0.5 is a plain gain of 1. The controller starts with the same value, so both agree
  // before any state is passed.
  double mGain = 0.5;
  // Room for two channels from the start, so process can index the lines even before setActive.
  std::vector<double> mDelay = std::vector<double>(2 * kLatency, 0.0);
};

class Controller : public IEditController, public IConnectionPoint
{
public:
  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
  {
    if (FUnknownPrivate::iidEqual(iid, IEditController::iid) || FUnknownPrivate::iidEqual(iid, IPluginBase::iid) ||
        FUnknownPrivate::iidEqual(iid, FUnknown::iid))
      *obj = static_cast<IEditController*>(this);
    else if (FUnknownPrivate::iidEqual(iid, IConnectionPoint::iid))
      *obj = static_cast<IConnectionPoint*>(this);
    else
    {
      *obj = nullptr;
      return kNoInterface;
    }
    addRef();
    return kResultOk;
  }
  FIXTURE_REFCOUNT(Controller)

  tresult PLUGIN_API initialize(FUnknown*) override { return kResultOk; }
  tresult PLUGIN_API terminate() override { return kResultOk; }
  tresult PLUGIN_API setComponentState(IBStream* state) override
  {
    // Expects the bytes of Processor::getState, with the stream positioned at their start.
    return ReadGain(state, &mGain) ? kResultOk : kResultFalse;
  }
  // The controller has nothing of its own to save: it accepts the call and leaves the stream
  // alone.
  tresult PLUGIN_API setState(IBStream*) override { return kResultOk; }
  tresult PLUGIN_API getState(IBStream*) override { return kResultOk; }
  int32 PLUGIN_API getParameterCount() override { return 1; }
  tresult PLUGIN_API getParameterInfo(int32 index, ParameterInfo& info) override
  {
    if (index != 0) return kInvalidArgument;
    // Clears the fields that are not set below; a stepCount of 0 marks a continuous parameter.
    info = ParameterInfo();
    info.id = kGainId;
    Copy16(info.title, "Gain");
    Copy16(info.units, "x");
    info.defaultNormalizedValue = 0.5;
    info.flags = ParameterInfo::kCanAutomate;
    return kResultOk;
  }
  tresult PLUGIN_API getParamStringByValue(ParamID id, ParamValue v, String128 text) override
  {
    if (id != kGainId) return kResultFalse;
    char buffer[32];
    // Shows the plain gain: normalized 0.25 becomes "0.500".
    std::snprintf(buffer, sizeof buffer, "%.3f", v * 2.0);
    Copy16(text, buffer);
    return kResultOk;
  }
  tresult PLUGIN_API getParamValueByString(ParamID, TChar*, ParamValue&) override { return kResultFalse; }
  ParamValue PLUGIN_API normalizedParamToPlain(ParamID id, ParamValue v) override
  {
    // The inverse of plainParamToNormalized; the factor 2 must match the one in process and in the
    // display text.
    return id == kGainId ? v * 2.0 : v;
  }
  ParamValue PLUGIN_API plainParamToNormalized(ParamID id, ParamValue plain) override
  {
    return id == kGainId ? plain / 2.0 : plain;
  }
  ParamValue PLUGIN_API getParamNormalized(ParamID id) override { return id == kGainId ? mGain : 0.0; }
  tresult PLUGIN_API setParamNormalized(ParamID id, ParamValue v) override
  {
    if (id != kGainId) return kResultFalse;
    // Changes the controller's copy only. The processor learns of a new value through the
    // parameter queues of process.
    mGain = v;
    return kResultOk;
  }
  tresult PLUGIN_API setComponentHandler(IComponentHandler*) override { return kResultOk; }
  IPlugView* PLUGIN_API createView(FIDString) override { return nullptr; }

  tresult PLUGIN_API connect(IConnectionPoint* other) override { return other ? kResultOk : kInvalidArgument; }
  tresult PLUGIN_API disconnect(IConnectionPoint*) override { return kResultOk; }
  tresult PLUGIN_API notify(IMessage*) override { return kResultOk; }

public:
  virtual ~Controller() = default;

private:
  double mGain = 0.5;
};

class Factory : public IPluginFactory
{
public:
  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
  {
    if (FUnknownPrivate::iidEqual(iid, IPluginFactory::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid))
    {
      addRef();
      *obj = static_cast<IPluginFactory*>(this);
      return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
  }
  FIXTURE_REFCOUNT(Factory)

  tresult PLUGIN_API getFactoryInfo(PFactoryInfo* info) override
  {
    *info = PFactoryInfo("Fixture Works", "", "", PFactoryInfo::kNoFlags);
    return kResultOk;
  }
  int32 PLUGIN_API countClasses() override { return 2; }
  tresult PLUGIN_API getClassInfo(int32 index, PClassInfo* info) override
  {
    if (index == 0)
      *info = PClassInfo(kProcessorCid, PClassInfo::kManyInstances, kVstAudioEffectClass, "Fixture Delay");
    else if (index == 1)
      *info = PClassInfo(
          kControllerCid, PClassInfo::kManyInstances, kVstComponentControllerClass, "Fixture Delay Controller");
    else
      return kInvalidArgument;
    return kResultOk;
  }
  tresult PLUGIN_API createInstance(FIDString cid, FIDString iid, void** obj) override
  {
    FUnknown* object = nullptr;
    // The class ID arrives as a char pointer but is compared as 16 raw bytes, not as text.
    if (FUnknownPrivate::iidEqual(cid, kProcessorCid))
      object = static_cast<IComponent*>(new Processor);
    else if (FUnknownPrivate::iidEqual(cid, kControllerCid))
      object = static_cast<IEditController*>(new Controller);
    if (!object)
    {
      *obj = nullptr;
      return kNoInterface;
    }
    // The new object holds one reference and a successful query adds a second. The release then
    // drops the first, leaving the caller as sole owner; after a failed query it destroys the
    // object.
    const tresult r = object->queryInterface(iid, obj);
    object->release();
    return r;
  }

public:
  virtual ~Factory() = default;

private:
};

}  // namespace

// The host looks these functions up by name, so they need unmangled names and must stay visible
// even in a build that hides symbols by default.
#define FIXTURE_EXPORT extern "C" __attribute__((visibility("default")))
FIXTURE_EXPORT bool ModuleEntry(void*)
{
  return true;
}
FIXTURE_EXPORT bool ModuleExit()
{
  return true;
}
FIXTURE_EXPORT IPluginFactory* GetPluginFactory()
{
  // Each call makes a new factory whose first reference belongs to the caller.
  return new Factory;
}
