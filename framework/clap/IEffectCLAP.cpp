// IEffectCLAP: construction, the life cycle the host drives (init, activate,
// deactivate, reset), the audio ports and process(), the one call on the
// audio thread that runs audio.
#include "framework/clap/IEffectCLAP.h"

#include <clap/ext/audio-ports.h>
#include <clap/ext/gui.h>
#include <clap/ext/params.h>
#include <clap/ext/timer-support.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "framework/clap/ClapEditor.h"
#include "framework/clap/ClapExtensions.h"
#include "framework/clap/ClapLog.h"
#include "util/denormalmode.h"

IEffectCLAP::IEffectCLAP(IEffectInstanceInfo /*instanceInfo*/, int nParams, const char* channelIOStr, int nPresets,
                         const char* effectName, const char* productName, const char* mfrName, int vendorVersion,
                         int uniqueID, int mfrID, int latency, bool plugDoesMidi, bool plugDoesChunks, bool plugIsInst,
                         int nSidechainChannels)
  : IEffectBase(nParams, channelIOStr, nPresets, effectName, productName, mfrName, vendorVersion, uniqueID, mfrID,
                latency, plugDoesMidi, plugDoesChunks, plugIsInst, kAPICLAP),
    mSidechainChannels(nSidechainChannels)
{
  ConnectChannelsAndMakeDelay();
  // Zeroed: no slot holds a kept value yet; Init checks the sizes.
  const int nKept = NParams() + 1;
  if (mKeptValues.Resize(nKept) == nKept) mKeptFlags.Resize(nKept);
  mPiece32In.Resize(NInChannels());
  mPiece64In.Resize(NInChannels());
  mPiece32Out.Resize(NOutChannels());
  mPiece64Out.Resize(NOutChannels());
  ClapExtensions::FillPlugin(&mClapPlugin, this);
}

IEffectCLAP::~IEffectCLAP()
{
  delete mEditor;
}

IEffectCLAP* IEffectCLAP::FromClap(const clap_plugin_t* plugin)
{
  return plugin ? static_cast<IEffectCLAP*>(plugin->plugin_data) : nullptr;
}

void IEffectCLAP::SetHost(const clap_host_t* host, const clap_plugin_descriptor_t* descriptor)
{
  mHost = host;
  mClapPlugin.desc = descriptor;
}

void IEffectCLAP::Log(bool error, const char* message) const
{
  if (mHostLog && mHostLog->log)
    mHostLog->log(mHost, error ? kClapLogError : kClapLogInfo, message);
  else
    std::fprintf(stderr, "%s: %s\n", GetEffectName(), message);
}

bool IEffectCLAP::Init()
{
  if (mSidechainChannels != 0)
  {
    Log(true, "a sidechain input has no port in this binding");
    return false;
  }
  if (mKeptValues.GetSize() != NParams() + 1 || mKeptFlags.GetSize() != NParams() + 1 ||
      mPiece32In.GetSize() != NInChannels() || mPiece64In.GetSize() != NInChannels() ||
      mPiece32Out.GetSize() != NOutChannels() || mPiece64Out.GetSize() != NOutChannels())
  {
    Log(true, "out of memory");
    return false;
  }
  if (mHost && mHost->get_extension)
  {
    auto find = [this](const char* id) { return mHost->get_extension(mHost, id); };
    mHostParams = static_cast<const clap_host_params_t*>(find(CLAP_EXT_PARAMS));
    mHostLog = static_cast<const clap_host_log*>(find(kClapExtLog));
    mHostTimers = static_cast<const clap_host_timer_support_t*>(find(CLAP_EXT_TIMER_SUPPORT));
    mHostGui = static_cast<const clap_host_gui_t*>(find(CLAP_EXT_GUI));
  }
  if (mHost && mHost->name) IEffectBase::SetHost(mHost->name, 0);
  // The editor's CLAP side, made here on the main thread, so that a host
  // asking for extensions elsewhere finds it made.
  if (GetGUI() && !mEditor) mEditor = ClapEditor::Make(this);
  OnHostIdentified();
  RestorePreset(0);
  return true;
}

bool IEffectCLAP::Activate(double sampleRate, uint32_t /*minFrames*/, uint32_t maxFrames)
{
  // The filters divide by the rate and the scratch buffers are sized by the
  // longest block.
  if (!std::isfinite(sampleRate) || sampleRate <= 0.0 || maxFrames < 1 || maxFrames > (1u << 30)) return false;
  const int blockSize = static_cast<int>(maxFrames);
  {
    // No block runs before activate returns; the mutex orders these fields
    // with the main thread's other sections.
    RecursiveMutex::Lock lock(mMutex);
    SetBlockSize(blockSize);
    if (GetBlockSize() != blockSize) return false;
    mSampleRate = sampleRate;
    mIsBypassed = mHostBypass.load(std::memory_order_relaxed);
    mBlockBypassed = mIsBypassed;
  }
  if (!PrepareProcessing()) return false;
  Reset();
  OnActivate(true);
  mActive = true;
  return true;
}

void IEffectCLAP::Deactivate()
{
  mActive = false;
  OnActivate(false);
}

void IEffectCLAP::ResetProcessing()
{
  // Audio thread: only what processing owns.
  RecursiveMutex::TryLock lock(mMutex);
  if (lock.Owns()) Reset();
}

const void* IEffectCLAP::GetExtension(const char* id)
{
  return ClapExtensions::Find(this, id);
}

// ---------------------------------------------------------------------------
// Audio ports

uint32_t IEffectCLAP::AudioPortCount(bool isInput) const
{
  return (isInput ? NInChannels() : NOutChannels()) > 0 ? 1 : 0;
}

bool IEffectCLAP::AudioPortInfo(uint32_t index, bool isInput, clap_audio_port_info_t* info) const
{
  if (!info || index >= AudioPortCount(isInput)) return false;
  std::memset(info, 0, sizeof(*info));
  const int channels = isInput ? NInChannels() : NOutChannels();
  // Input and output share an id: the pair that may be processed in place.
  info->id = 0;
  std::snprintf(info->name, sizeof(info->name), "%s", isInput ? "Main Input" : "Output");
  info->flags = CLAP_AUDIO_PORT_IS_MAIN | CLAP_AUDIO_PORT_SUPPORTS_64BITS | CLAP_AUDIO_PORT_REQUIRES_COMMON_SAMPLE_SIZE;
  info->channel_count = static_cast<uint32_t>(channels);
  info->port_type = channels == 2 ? CLAP_PORT_STEREO : channels == 1 ? CLAP_PORT_MONO : nullptr;
  info->in_place_pair = AudioPortCount(!isInput) ? 0 : CLAP_INVALID_ID;
  return true;
}

// ---------------------------------------------------------------------------
// Processing

namespace {

template <class Sample>
void Silence(Sample* const* channels, uint32_t nChannels, uint32_t nFrames)
{
  if (!channels) return;
  for (uint32_t c = 0; c < nChannels; ++c)
    if (channels[c]) std::memset(channels[c], 0, sizeof(Sample) * nFrames);
}

// A buffer whose every channel the block may read or write.
template <class Sample>
bool Usable(Sample* const* channels, uint32_t nChannels)
{
  if (!channels) return false;
  for (uint32_t c = 0; c < nChannels; ++c)
    if (!channels[c]) return false;
  return true;
}

}  // namespace

void IEffectCLAP::SilenceOutputs(const clap_process_t* process) const
{
  if (!process->audio_outputs) return;
  for (uint32_t i = 0; i < process->audio_outputs_count; ++i)
  {
    const clap_audio_buffer_t& out = process->audio_outputs[i];
    Silence(out.data32, out.channel_count, process->frames_count);
    Silence(out.data64, out.channel_count, process->frames_count);
  }
}

bool IEffectCLAP::CheckBuses(const clap_process_t* process, bool* use64) const
{
  const uint32_t nIn = static_cast<uint32_t>(NInChannels()), nOut = static_cast<uint32_t>(NOutChannels());
  if (process->audio_inputs_count != AudioPortCount(true) || process->audio_outputs_count != AudioPortCount(false))
    return false;
  if ((nIn && !process->audio_inputs) || (nOut && !process->audio_outputs)) return false;
  const clap_audio_buffer_t* in = nIn ? &process->audio_inputs[0] : nullptr;
  const clap_audio_buffer_t* out = nOut ? &process->audio_outputs[0] : nullptr;
  if ((in && in->channel_count != nIn) || (out && out->channel_count != nOut)) return false;
  // One sample size for both ports (the ports ask for a common one).
  const bool in64 = in && in->data64, out64 = out && out->data64;
  *use64 = out ? out64 : in64;
  if (in && in64 != *use64) return false;
  if (in && !(*use64 ? Usable(in->data64, nIn) : Usable(in->data32, nIn))) return false;
  if (out && !(*use64 ? Usable(out->data64, nOut) : Usable(out->data32, nOut))) return false;
  return true;
}

void IEffectCLAP::RunFrames(const clap_process_t* process, bool use64, uint32_t start, uint32_t end, bool ownsMutex)
{
  if (end <= start) return;
  const int n = static_cast<int>(end - start);
  const int nIn = NInChannels(), nOut = NOutChannels();
  if (use64)
  {
    for (int c = 0; c < nIn; ++c) mPiece64In.Get()[c] = process->audio_inputs[0].data64[c] + start;
    for (int c = 0; c < nOut; ++c) mPiece64Out.Get()[c] = process->audio_outputs[0].data64[c] + start;
    AttachInputBuffers(0, nIn, mPiece64In.Get(), n);
    AttachOutputBuffers(0, nOut, mPiece64Out.Get());
  }
  else
  {
    for (int c = 0; c < nIn; ++c) mPiece32In.Get()[c] = process->audio_inputs[0].data32[c] + start;
    for (int c = 0; c < nOut; ++c) mPiece32Out.Get()[c] = process->audio_outputs[0].data32[c] + start;
    AttachInputBuffers(0, nIn, mPiece32In.Get(), n);
    AttachOutputBuffers(0, nOut, mPiece32Out.Get());
  }
  mRunsOnLastValues = !ownsMutex;
  if (mBlockBypassed)
  {
    // The host's bypass is an exact copy: denormals-are-zero would turn a
    // subnormal float to 0 on its way through the base's doubles.
    const DenormalModeScope copyExactly(DenormalModeScope::kKeepSubnormal);
    if (use64)
      PassThroughBuffers(0.0, n);
    else
      PassThroughBuffers(0.0f, n);
  }
  else if (use64)
    ProcessBuffers(0.0, n);
  else
    ProcessBuffers(0.0f, n);
  mRunsOnLastValues = false;
}

void IEffectCLAP::ReadTransport(const clap_event_transport_t* transport)
{
  if (!transport) return;
  if (transport->flags & CLAP_TRANSPORT_HAS_TEMPO) mTempo = transport->tempo;
  if (transport->flags & CLAP_TRANSPORT_HAS_TIME_SIGNATURE)
  {
    mTimeSigNum = transport->tsig_num;
    mTimeSigDenom = transport->tsig_denom;
  }
  if (transport->flags & CLAP_TRANSPORT_HAS_SECONDS_TIMELINE)
    mSamplePos = static_cast<int64_t>(std::llround(static_cast<double>(transport->song_pos_seconds) /
                                                   static_cast<double>(CLAP_SECTIME_FACTOR) * mSampleRate));
  mPlaying = (transport->flags & CLAP_TRANSPORT_IS_PLAYING) != 0;
}

clap_process_status IEffectCLAP::Process(const clap_process_t* process)
{
  if (!process) return CLAP_PROCESS_ERROR;
  const DenormalModeScope flushDenormals;
  // Never waits for the main thread: without the mutex the host's values
  // wait for the next block, and this block runs on the last block's.
  RecursiveMutex::TryLock lock(mMutex);
  const bool owns = lock.Owns();
  if (owns)
  {
    ApplyKeptValues();
    mBlockBypassed = mIsBypassed;
  }
  ReadTransport(process->transport);

  bool use64 = false;
  const bool usable = GetBlockSize() >= 1 && CheckBuses(process, &use64);
  if (!usable) SilenceOutputs(process);

  // Each value event takes effect at its frame: the frames before it run on
  // the values before it. Events come in time order; one past the block's
  // end counts at its end.
  const uint32_t frames = process->frames_count;
  uint32_t done = 0;
  const clap_input_events_t* in = process->in_events;
  const uint32_t nEvents = in && in->size && in->get ? in->size(in) : 0;
  for (uint32_t i = 0; i < nEvents; ++i)
  {
    const clap_event_header_t* event = in->get(in, i);
    uint32_t id = 0;
    double value = 0.0;
    if (!ReadValueEvent(event, &id, &value)) continue;
    if (!owns)
    {
      KeepValue(id, value);
      continue;
    }
    const uint32_t at = event->time < frames ? event->time : frames;
    if (usable && at > done)
    {
      RunFrames(process, use64, done, at, owns);
      done = at;
    }
    ApplyValue(id, value);
    mBlockBypassed = mIsBypassed;
  }
  if (usable) RunFrames(process, use64, done, frames, owns);
  SendEdits(process->out_events);
  return usable ? CLAP_PROCESS_CONTINUE : CLAP_PROCESS_ERROR;
}

// ---------------------------------------------------------------------------
// Transport (from the last block)

void IEffectCLAP::GetTimeSig(int* pNum, int* pDenom)
{
  if (pNum) *pNum = mTimeSigNum;
  if (pDenom) *pDenom = mTimeSigDenom;
}

void IEffectCLAP::GetTime(ITimeInfo* pTimeInfo)
{
  if (!pTimeInfo) return;
  *pTimeInfo = ITimeInfo();
  pTimeInfo->mTempo = mTempo;
  pTimeInfo->mSamplePos = static_cast<double>(mSamplePos);
  pTimeInfo->mNumerator = mTimeSigNum;
  pTimeInfo->mDenominator = mTimeSigDenom;
  pTimeInfo->mTransportIsRunning = mPlaying;
}
