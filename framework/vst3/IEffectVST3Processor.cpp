// IEffectVST3, processor side (IComponent, IAudioProcessor): activation, bus
// arrangements and processing set-up, which the host calls on its main
// thread; process() with its parameter and event queues and the host's
// buffers, the only call on its audio thread; and the transport the process
// context carries.
#include "framework/vst3/IEffectVST3.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "util/denormalmode.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

int32 CountSpeakers(SpeakerArrangement arr)
{
  return static_cast<int32>(std::popcount(static_cast<uint64>(arr)));
}

// A bus the adapter is about to hand to the base must carry a usable pointer
// for each of its channels.
bool BusIsUsable(const AudioBusBuffers& bus, bool use64)
{
  if (bus.numChannels < 0) return false;
  if (bus.numChannels == 0) return true;
  void** channels =
      use64 ? reinterpret_cast<void**>(bus.channelBuffers64) : reinterpret_cast<void**>(bus.channelBuffers32);
  if (!channels) return false;
  for (int32 c = 0; c < bus.numChannels; ++c)
    if (!channels[c]) return false;
  return true;
}

template <class Sample>
void SilenceChannels(Sample** channels, int32 nChannels, int32 nFrames)
{
  if (!channels) return;
  for (int32 c = 0; c < nChannels; ++c)
    if (channels[c]) std::memset(channels[c], 0, sizeof(Sample) * static_cast<size_t>(nFrames));
}

// Silences every output channel that has a pointer, so a refused block never
// leaves the host's buffers with stale audio.
void SilenceHostOutputs(ProcessData& data, bool use64)
{
  if (!data.outputs || data.numSamples <= 0) return;
  for (int32 i = 0; i < data.numOutputs; ++i)
  {
    AudioBusBuffers& bus = data.outputs[i];
    if (use64)
      SilenceChannels(bus.channelBuffers64, bus.numChannels, data.numSamples);
    else
      SilenceChannels(bus.channelBuffers32, bus.numChannels, data.numSamples);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Activation, buses and processing setup

tresult PLUGIN_API IEffectVST3::setActive(TBool state)
{
  if (state && !PrepareProcessing()) return kOutOfMemory;
  OnActivate(state != 0);
  return kResultOk;
}

SpeakerArrangement IEffectVST3::getSpeakerArrForChans(int32 channels)
{
  switch (channels)
  {
    case 1: return SpeakerArr::kMono;
    case 2: return SpeakerArr::kStereo;
    case 3: return SpeakerArr::k30Music;
    case 4: return SpeakerArr::k40Music;
    case 5: return SpeakerArr::k50;
    case 6: return SpeakerArr::k51;
    default: return SpeakerArr::kEmpty;
  }
}

tresult PLUGIN_API IEffectVST3::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                   SpeakerArrangement* outputs, int32 numOuts)
{
  if (numIns < 0 || numOuts < 0 || (numIns > 0 && !inputs) || (numOuts > 0 && !outputs)) return kInvalidArgument;

  SetInputChannelConnections(0, NInChannels(), false);
  SetOutputChannelConnections(0, NOutChannels(), false);

  const int32 nIn = numIns > 0 ? CountSpeakers(inputs[0]) : 0;
  const int32 nOut = numOuts > 0 ? CountSpeakers(outputs[0]) : 0;
  if (!LegalIO(nIn, nOut)) return kResultFalse;

  AudioBus* in0 = getAudioInput(0);
  if (!in0 || CountSpeakers(in0->getArrangement()) != nIn)
  {
    removeAudioInputBusses();
    addAudioInput(STR16("Input"), getSpeakerArrForChans(nIn));
  }
  AudioBus* out0 = getAudioOutput(0);
  if (!out0 || CountSpeakers(out0->getArrangement()) != nOut)
  {
    removeAudioOutputBusses();
    addAudioOutput(STR16("Output"), getSpeakerArrForChans(nOut));
  }

  if (numIns == 1) return mSidechainChannels == 0 ? kResultOk : kResultFalse;
  if (numIns == 2)
  {
    if (mSidechainChannels == 0) return kResultFalse;
    const int32 nSide = CountSpeakers(inputs[1]);
    AudioBus* in1 = getAudioInput(1);
    if (!in1 || CountSpeakers(in1->getArrangement()) != nSide)
    {
      removeAudioInputBusses();
      addAudioInput(STR16("Input"), getSpeakerArrForChans(nIn));
      addAudioInput(STR16("Sidechain Input"), getSpeakerArrForChans(nSide), kAux, 0);
    }
    return kResultOk;
  }
  return kResultFalse;
}

tresult PLUGIN_API IEffectVST3::canProcessSampleSize(int32 symbolicSampleSize)
{
  return symbolicSampleSize == kSample32 || symbolicSampleSize == kSample64 ? kResultTrue : kResultFalse;
}

uint32 PLUGIN_API IEffectVST3::getLatencySamples()
{
  return static_cast<uint32>(GetLatency());
}

uint32 PLUGIN_API IEffectVST3::getTailSamples()
{
  return static_cast<uint32>(GetTailSize());
}

tresult PLUGIN_API IEffectVST3::setupProcessing(ProcessSetup& setup)
{
  if (setup.symbolicSampleSize != kSample32 && setup.symbolicSampleSize != kSample64) return kResultFalse;
  // The filters divide by the rate and the scratch buffers are sized by the
  // block: refuse what would break either.
  if (!std::isfinite(setup.sampleRate) || setup.sampleRate <= 0.0 || setup.maxSamplesPerBlock < 1) return kResultFalse;

  {
    // Hosts do not process while they set up (a block would not wait for
    // this section anyway); the mutex orders these fields with the main
    // thread's other sections. With processing off, the audio thread's own
    // copies may be set here too.
    RecursiveMutex::Lock lock(mMutex);
    SetBlockSize(setup.maxSamplesPerBlock);
    if (GetBlockSize() != setup.maxSamplesPerBlock) return kOutOfMemory;
    // A block that finds the mutex taken keeps the host's changes here.
    if (mKeptValues.GetSize() != KeptSlot(kPresetParamID) + 1 || mKeptFlags.GetSize() != mKeptValues.GetSize())
      return kOutOfMemory;
    mSampleRate = setup.sampleRate;
    SetHostBypass(false);
    mBlockBypassed = false;
  }
  if (!PrepareProcessing()) return kOutOfMemory;
  Reset();
  processSetup = setup;
  return kResultOk;
}

// ---------------------------------------------------------------------------
// Processing

void IEffectVST3::SetHostBypass(bool bypassed)
{
  mIsBypassed = bypassed;
  mHostBypass.store(bypassed, std::memory_order_relaxed);
}

namespace {

// The last point of a queue, held to [0, 1]; false for a queue without one
// (or whose last point is NaN, which is no value at all).
bool LastPoint(IParamValueQueue* queue, ParamID& id, ParamValue& value)
{
  if (!queue) return false;
  const int32 nPoints = queue->getPointCount();
  if (nPoints <= 0) return false;
  int32 offset = 0;
  if (queue->getPoint(nPoints - 1, offset, value) != kResultOk) return false;
  if (std::isnan(value)) return false;
  // Held to [0, 1], which also keeps the preset index from overflowing.
  value = value < 0.0 ? 0.0 : value > 1.0 ? 1.0 : value;
  id = queue->getParameterId();
  return true;
}

}  // namespace

void IEffectVST3::ApplyHostValue(ParamID id, double value)
{
  if (id == kBypassParamID)
  {
    // Also when the processing side already has it: the controller
    // may answer another value the host set there.
    SetHostBypass(value > 0.5);
  }
  else if (id == kPresetParamID)
  {
    RestorePreset(static_cast<int>(NPresets() * value));
  }
  else if (IsPlugParamID(id))
  {
    const int idx = static_cast<int>(id);
    GetParam(idx)->SetNormalized(value);
    if (mGraphics) mGraphics->SetParameterFromPlug(idx, value, true);
    OnParamChange(idx);
  }
}

void IEffectVST3::ApplyParameterChanges(IParameterChanges* changes)
{
  const int32 nQueues = changes->getParameterCount();
  for (int32 i = 0; i < nQueues; ++i)
  {
    ParamID id = 0;
    ParamValue value = 0.0;
    if (LastPoint(changes->getParameterData(i), id, value)) ApplyHostValue(id, value);
  }
}

int IEffectVST3::KeptSlot(ParamID id) const
{
  if (IsPlugParamID(id)) return static_cast<int>(id);
  if (id == kBypassParamID) return NParams();
  if (id == kPresetParamID) return NParams() + 1;
  return -1;
}

void IEffectVST3::KeepParameterChanges(IParameterChanges* changes)
{
  const int32 nQueues = changes->getParameterCount();
  for (int32 i = 0; i < nQueues; ++i)
  {
    ParamID id = 0;
    ParamValue value = 0.0;
    if (!LastPoint(changes->getParameterData(i), id, value)) continue;
    const int slot = KeptSlot(id);
    // setupProcessing refuses an object whose slots could not be had.
    if (slot < 0 || slot >= mKeptValues.GetSize() || slot >= mKeptFlags.GetSize()) continue;
    mKeptValues.Get()[slot] = value;
    mKeptFlags.Get()[slot] = 1;
    mHasKept = true;
  }
}

void IEffectVST3::ApplyKeptChanges()
{
  if (!mHasKept) return;
  mHasKept = false;
  // The preset first, so that a parameter the host moved as well keeps the
  // host's value; then the bypass and the parameters.
  const ParamID order[] = {kPresetParamID, kBypassParamID};
  for (ParamID id : order)
  {
    const int slot = KeptSlot(id);
    if (slot < mKeptFlags.GetSize() && mKeptFlags.Get()[slot])
    {
      mKeptFlags.Get()[slot] = 0;
      ApplyHostValue(id, mKeptValues.Get()[slot]);
    }
  }
  for (int idx = 0, n = NParams(); idx < n && idx < mKeptFlags.GetSize(); ++idx)
    if (mKeptFlags.Get()[idx])
    {
      mKeptFlags.Get()[idx] = 0;
      ApplyHostValue(static_cast<ParamID>(idx), mKeptValues.Get()[idx]);
    }
}

void IEffectVST3::ApplyMidiEvents(IEventList* events)
{
  const int32 nEvents = events->getEventCount();
  for (int32 i = 0; i < nEvents; ++i)
  {
    Event event{};
    if (events->getEvent(i, event) != kResultOk) continue;
    IMidiMsg msg;
    msg.mOffset = event.sampleOffset;
    if (event.type == Event::kNoteOnEvent)
    {
      msg.mStatus = static_cast<unsigned char>(0x90 | (event.noteOn.channel & 0x0F));
      msg.mData1 = static_cast<unsigned char>(event.noteOn.pitch & 0x7F);
      msg.mData2 = static_cast<unsigned char>(static_cast<int>(event.noteOn.velocity * 127) & 0x7F);
    }
    else if (event.type == Event::kNoteOffEvent)
    {
      msg.mStatus = static_cast<unsigned char>(0x80 | (event.noteOff.channel & 0x0F));
      msg.mData1 = static_cast<unsigned char>(event.noteOff.pitch & 0x7F);
      msg.mData2 = 0;
    }
    else
    {
      continue;
    }
    ProcessMidiMsg(&msg);
  }
}

bool IEffectVST3::AttachHostBuffers(ProcessData& data, bool use64)
{
  const int nIn = NInChannels();
  const int nOut = NOutChannels();
  const int32 nOutBuses =
      data.numOutputs < getBusCount(kAudio, kOutput) ? data.numOutputs : getBusCount(kAudio, kOutput);

  // Check every bus this block reads or writes before touching any channel.
  // A block of 0 frames touches no sample, so its channel pointers may be
  // null (hosts send such flush calls).
  if ((data.numInputs > 0 && !data.inputs) || (data.numOutputs > 0 && !data.outputs)) return false;
  const bool frames = data.numSamples > 0;
  auto usable = [&](const AudioBusBuffers& bus) { return frames ? BusIsUsable(bus, use64) : bus.numChannels >= 0; };
  if (data.numInputs > 0)
  {
    if (!usable(data.inputs[0])) return false;
    if (mSidechainChannels && data.numInputs > 1 && !usable(data.inputs[1])) return false;
  }
  for (int32 i = 0; i < nOutBuses; ++i)
    if (!usable(data.outputs[i])) return false;

  auto attachIn = [&](int first, int count, AudioBusBuffers& bus) {
    if (use64)
      AttachInputBuffers(first, count, bus.channelBuffers64, data.numSamples);
    else
      AttachInputBuffers(first, count, bus.channelBuffers32, data.numSamples);
  };

  if (data.numInputs > 0)
  {
    const int c0 = data.inputs[0].numChannels;
    if (!mSidechainChannels)
    {
      SetInputChannelConnections(0, c0, true);
      SetInputChannelConnections(c0, nIn - c0, false);
      attachIn(0, nIn, data.inputs[0]);
    }
    else
    {
      AudioBus* side = getAudioInput(1);
      if (side && side->isActive())
      {
        mSidechainActive = true;
        SetInputChannelConnections(0, nIn, true);
      }
      else
      {
        if (mSidechainActive)
        {
          ZeroScratchBuffers();
          mSidechainActive = false;
        }
        SetInputChannelConnections(0, nIn, true);
        SetInputChannelConnections(c0, nIn - c0, false);
      }
      // A bus attaches one array per connected channel: channels its
      // bus does not carry (or a bus the call leaves out) read silence
      // instead of reading past the host's arrays or keeping an
      // earlier block's.
      const int nMain = nIn - mSidechainChannels;
      const int c1 = data.numInputs > 1 ? data.inputs[1].numChannels : 0;
      if (c0 < nMain) SetInputChannelConnections(c0, nMain - c0, false);
      if (c1 < mSidechainChannels) SetInputChannelConnections(nMain + c1, mSidechainChannels - c1, false);
      attachIn(0, nMain, data.inputs[0]);
      if (data.numInputs > 1) attachIn(nMain, mSidechainChannels, data.inputs[1]);
    }
  }
  else
  {
    // No input bus this block: read silence from the scratch buffers
    // rather than the previous block's host arrays, which may be gone.
    SetInputChannelConnections(0, nIn, false);
  }

  int s = 0;
  for (int32 i = 0; i < nOutBuses; ++i)
  {
    AudioBusBuffers& bus = data.outputs[i];
    const int c = bus.numChannels;
    AudioBus* ourBus = getAudioOutput(i);
    SetOutputChannelConnections(s, c, ourBus && ourBus->isActive());
    SetOutputChannelConnections(s + c, nOut - (s + c), false);
    if (use64)
      AttachOutputBuffers(s, c, bus.channelBuffers64);
    else
      AttachOutputBuffers(s, c, bus.channelBuffers32);
    s += c;
  }
  // Likewise never write into a previous block's output arrays.
  if (nOutBuses == 0) SetOutputChannelConnections(0, nOut, false);
  return true;
}

tresult PLUGIN_API IEffectVST3::process(ProcessData& data)
{
  const DenormalModeScope flushDenormals;
  // Never waits for the main thread: without the mutex the host's changes
  // wait for the next block instead, and the block runs on the values of
  // the last one.
  RecursiveMutex::TryLock lock(mMutex);

  if (data.processContext) mProcessContext = *data.processContext;

  if (lock.Owns())
  {
    ApplyKeptChanges();
    if (data.inputParameterChanges) ApplyParameterChanges(data.inputParameterChanges);
    mBlockBypassed = mIsBypassed;
  }
  else if (data.inputParameterChanges)
    KeepParameterChanges(data.inputParameterChanges);

  // Events belong to this block alone, so they are taken either way; a
  // plug-in's ProcessMidiMsg touches only what its processing owns.
  if (DoesMIDI() && data.inputEvents) ApplyMidiEvents(data.inputEvents);

  const int32 sampleSize = processSetup.symbolicSampleSize;
  if (sampleSize != kSample32 && sampleSize != kSample64) return kResultOk;
  const bool use64 = sampleSize == kSample64;

  // The buffers are of the type the host names in this call; reading them
  // as the other type would reinterpret every sample.
  if (data.symbolicSampleSize != sampleSize)
  {
    if (data.symbolicSampleSize == kSample32 || data.symbolicSampleSize == kSample64)
      SilenceHostOutputs(data, data.symbolicSampleSize == kSample64);
    return kInvalidArgument;
  }
  if (data.numSamples < 0 || data.numInputs < 0 || data.numOutputs < 0) return kInvalidArgument;
  // Before setupProcessing there are no scratch buffers to work in.
  if (data.numSamples > 0 && GetBlockSize() < 1)
  {
    SilenceHostOutputs(data, use64);
    return kNotInitialized;
  }
  if (!AttachHostBuffers(data, use64))
  {
    SilenceHostOutputs(data, use64);
    return kInvalidArgument;
  }

  // Blocks longer than maxSamplesPerBlock are worked through in pieces of
  // at most the block size by the base.
  mRunsOnLastValues = !lock.Owns();
  if (mBlockBypassed)
  {
    // The host's bypass is an exact copy: denormals-are-zero would turn a
    // subnormal float to 0 on its way through the base's doubles.
    const DenormalModeScope copyExactly(DenormalModeScope::kKeepSubnormal);
    if (use64)
      PassThroughBuffers(0.0, data.numSamples);
    else
      PassThroughBuffers(0.0f, data.numSamples);
  }
  else
  {
    if (use64)
      ProcessBuffers(0.0, data.numSamples);
    else
      ProcessBuffers(0.0f, data.numSamples);
  }
  mRunsOnLastValues = false;
  return kResultOk;
}

// ---------------------------------------------------------------------------
// Transport (from the last block's process context)

bool IEffectVST3::IsRenderingOffline()
{
  return processSetup.processMode == kOffline;
}

int IEffectVST3::GetSamplePos()
{
  return static_cast<int>(mProcessContext.projectTimeSamples);
}

double IEffectVST3::GetTempo()
{
  return mProcessContext.tempo;
}

void IEffectVST3::GetTimeSig(int* pNum, int* pDenom)
{
  if (pNum) *pNum = mProcessContext.timeSigNumerator;
  if (pDenom) *pDenom = mProcessContext.timeSigDenominator;
}

void IEffectVST3::GetTime(ITimeInfo* pTimeInfo)
{
  if (!pTimeInfo) return;
  pTimeInfo->mTempo = mProcessContext.tempo;
  pTimeInfo->mSamplePos = static_cast<double>(mProcessContext.projectTimeSamples);
  pTimeInfo->mPPQPos = mProcessContext.projectTimeMusic;
  pTimeInfo->mLastBar = mProcessContext.barPositionMusic;
  pTimeInfo->mCycleStart = mProcessContext.cycleStartMusic;
  pTimeInfo->mCycleEnd = mProcessContext.cycleEndMusic;
  pTimeInfo->mNumerator = mProcessContext.timeSigNumerator;
  pTimeInfo->mDenominator = mProcessContext.timeSigDenominator;
  pTimeInfo->mTransportIsRunning = (mProcessContext.state & ProcessContext::kPlaying) != 0;
  pTimeInfo->mTransportLoopEnabled = (mProcessContext.state & ProcessContext::kCycleActive) != 0;
}
