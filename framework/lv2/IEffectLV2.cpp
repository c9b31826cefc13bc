#include "framework/lv2/IEffectLV2.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "util/denormalmode.h"

namespace {

const void* FindFeature(const LV2_Feature* const* features, const char* uri)
{
  if (!features) return nullptr;
  for (int i = 0; features[i]; ++i)
    if (features[i]->URI && std::strcmp(features[i]->URI, uri) == 0) return features[i]->data;
  return nullptr;
}

void Refuse(const char** pWhy, const char* why)
{
  if (pWhy) *pWhy = why;
}

}  // namespace

IEffectLV2::IEffectLV2(IEffectInstanceInfo /*instanceInfo*/, int nParams, const char* channelIOStr, int nPresets,
                       const char* effectName, const char* productName, const char* mfrName, int vendorVersion,
                       int uniqueID, int mfrID, int latency, bool plugDoesMidi, bool plugDoesChunks, bool plugIsInst,
                       int nSidechainChannels)
  : IEffectBase(nParams, channelIOStr, nPresets, effectName, productName, mfrName, vendorVersion, uniqueID, mfrID,
                latency, plugDoesMidi, plugDoesChunks, plugIsInst, kAPILV2),
    mSidechainChannels(nSidechainChannels)
{
  mLayout.nIn = NInChannels();
  mLayout.nOut = NOutChannels();
  mLayout.nParams = NParams();
  ConnectChannelsAndMakeDelay();
  // Zeroed, so a port the host never connects reads as not connected.
  mAudioIn.Resize(mLayout.nIn);
  mAudioOut.Resize(mLayout.nOut);
  mControls.Resize(mLayout.nParams);
  mLastPort.Resize(mLayout.nParams);
  for (int i = 0; i < mAudioIn.GetSize(); ++i) mAudioIn.Get()[i] = nullptr;
  for (int i = 0; i < mAudioOut.GetSize(); ++i) mAudioOut.Get()[i] = nullptr;
  for (int i = 0; i < mControls.GetSize(); ++i) mControls.Get()[i] = nullptr;
}

IEffectLV2::~IEffectLV2() = default;

int IEffectLV2::ReadBlockLength(const LV2_Feature* const* features, const char** pWhy)
{
  const auto* options = static_cast<const LV2_Options_Option*>(FindFeature(features, LV2_OPTIONS__options));
  if (!options || !mMap) return kDefaultBlockLength;
  const LV2_URID maxKey = mMap->map(mMap->handle, LV2_BUF_SIZE__maxBlockLength);
  const LV2_URID nominalKey = mMap->map(mMap->handle, LV2_BUF_SIZE__nominalBlockLength);
  const LV2_URID intType = mMap->map(mMap->handle, LV2_ATOM__Int);
  int maxLength = 0, nominalLength = 0;
  for (const LV2_Options_Option* o = options; o->key != 0 || o->value; ++o)
  {
    // Only a whole number of frames says anything; other types are skipped.
    if (o->type != intType || o->size != sizeof(int32_t) || !o->value) continue;
    const int32_t v = *static_cast<const int32_t*>(o->value);
    if (o->key == maxKey || o->key == nominalKey)
    {
      if (v < 1)
      {
        Refuse(pWhy, "a block length option below 1 frame");
        return -1;
      }
      (o->key == maxKey ? maxLength : nominalLength) = v;
    }
  }
  const int length = maxLength > 0 ? maxLength : nominalLength > 0 ? nominalLength : kDefaultBlockLength;
  return length < kMaxBlockLength ? length : kMaxBlockLength;
}

bool IEffectLV2::Instantiate(double sampleRate, const char* stateKey, const LV2_Feature* const* features,
                             const char** pWhy)
{
  if (!std::isfinite(sampleRate) || sampleRate <= 0.0)
  {
    Refuse(pWhy, "the sample rate is not a positive finite number");
    return false;
  }
  if (mSidechainChannels != 0)
  {
    Refuse(pWhy, "a sidechain input has no port in this binding");
    return false;
  }
  if (mAudioIn.GetSize() != mLayout.nIn || mAudioOut.GetSize() != mLayout.nOut ||
      mControls.GetSize() != mLayout.nParams || mLastPort.GetSize() != mLayout.nParams)
  {
    Refuse(pWhy, "out of memory");
    return false;
  }

  mMap = static_cast<LV2_URID_Map*>(const_cast<void*>(FindFeature(features, LV2_URID__map)));
  if (mMap && !mMap->map) mMap = nullptr;
  const int blockLength = ReadBlockLength(features, pWhy);
  if (blockLength < 1) return false;
  if (mMap)
  {
    mStateKey = stateKey ? mMap->map(mMap->handle, stateKey) : 0;
    mChunkType = mMap->map(mMap->handle, LV2_ATOM__Chunk);
  }

  RecursiveMutex::Lock lock(mMutex);
  SetBlockSize(blockLength);
  if (GetBlockSize() != blockLength)
  {
    Refuse(pWhy, "out of memory");
    return false;
  }
  if (!PrepareProcessing())
  {
    Refuse(pWhy, "out of memory");
    return false;
  }
  mSampleRate = sampleRate;
  OnHostIdentified();
  RestorePreset(0);
  TakeParamsAsPortValues();
  Reset();
  return true;
}

void IEffectLV2::ConnectPort(uint32_t port, void* data)
{
  // Connections arrive on the audio thread too (between runs); plain
  // pointer stores into arrays sized at construction.
  if (mLayout.IsAudioIn(port))
    mAudioIn.Get()[port] = static_cast<float*>(data);
  else if (mLayout.IsAudioOut(port))
    mAudioOut.Get()[port - mLayout.AudioOut(0)] = static_cast<float*>(data);
  else if (mLayout.IsControl(port))
    mControls.Get()[port - mLayout.Control(0)] = static_cast<const float*>(data);
}

void IEffectLV2::Activate()
{
  Reset();
  OnActivate(true);
}

void IEffectLV2::Deactivate()
{
  OnActivate(false);
}

void IEffectLV2::TakeParamsAsPortValues()
{
  for (int i = 0; i < mLayout.nParams; ++i) mLastPort.Get()[i] = static_cast<float>(GetParam(i)->Value());
}

void IEffectLV2::ApplyControlPorts()
{
  for (int i = 0; i < mLayout.nParams; ++i)
  {
    const float* port = mControls.Get()[i];
    if (!port) continue;
    const float v = *port;
    float& last = mLastPort.Get()[i];
    if (v == last) continue;
    last = v;
    if (!std::isfinite(v)) continue;
    IParam* param = GetParam(i);
    // A host that writes back the restored values as floats must not round
    // away the exact values the state carried.
    if (v == static_cast<float>(param->Value())) continue;
    param->Set(param->Stepped(v));
    OnParamChange(i);
  }
}

void IEffectLV2::SilenceOutputs(uint32_t nFrames)
{
  for (int c = 0; c < mLayout.nOut; ++c)
    if (float* out = mAudioOut.Get()[c]) std::memset(out, 0, sizeof(float) * nFrames);
}

void IEffectLV2::Run(uint32_t nFrames)
{
  const DenormalModeScope flushDenormals;
  // Never waits for the main thread. Without the mutex the ports are left
  // for the next run (they keep what the host wrote, so nothing is lost) and
  // the plug-in runs on the values of its last run.
  RecursiveMutex::TryLock lock(mMutex);
  if (lock.Owns()) ApplyControlPorts();
  if (nFrames == 0) return;
  for (int c = 0; c < mLayout.nIn; ++c)
    if (!mAudioIn.Get()[c])
    {
      SilenceOutputs(nFrames);
      return;
    }
  for (int c = 0; c < mLayout.nOut; ++c)
    if (!mAudioOut.Get()[c])
    {
      SilenceOutputs(nFrames);
      return;
    }
  const int n = nFrames > static_cast<uint32_t>(1 << 30) ? 1 << 30 : static_cast<int>(nFrames);
  AttachInputBuffers(0, mLayout.nIn, mAudioIn.Get(), n);
  AttachOutputBuffers(0, mLayout.nOut, mAudioOut.Get());
  // Runs longer than the scratch length are worked through in pieces.
  mRunsOnLastValues = !lock.Owns();
  ProcessBuffers(0.0f, n);
  mRunsOnLastValues = false;
}

bool IEffectLV2::WriteStateChunk(ByteChunk* pChunk)
{
  // SerializeState holds the mutex only while it copies the values.
  if (!SerializeState(pChunk)) return false;
  // The VST 3 state's bypass word. This binding has no host bypass beside
  // the enabled port (the plug-in's own Bypass), so it is always 0 here.
  const int32_t bypassed = 0;
  return pChunk->Put(&bypassed) > 0;
}

int IEffectLV2::StateChunkSize()
{
  ByteChunk chunk;
  return WriteStateChunk(&chunk) ? chunk.Size() : 0;
}

// Neither state call holds the mutex while it calls the host or allocates.
LV2_State_Status IEffectLV2::SaveState(LV2_State_Store_Function store, LV2_State_Handle handle)
{
  if (!mMap || !mStateKey || !mChunkType) return LV2_STATE_ERR_NO_FEATURE;
  if (!store) return LV2_STATE_ERR_UNKNOWN;
  ByteChunk chunk;
  if (!WriteStateChunk(&chunk)) return LV2_STATE_ERR_NO_SPACE;
  return store(handle,
               mStateKey,
               chunk.GetBytes(),
               static_cast<size_t>(chunk.Size()),
               mChunkType,
               LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

LV2_State_Status IEffectLV2::RestoreState(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle)
{
  if (!mMap || !mStateKey || !mChunkType) return LV2_STATE_ERR_NO_FEATURE;
  if (!retrieve) return LV2_STATE_ERR_UNKNOWN;
  size_t size = 0;
  uint32_t type = 0, flags = 0;
  const void* data = retrieve(handle, mStateKey, &size, &type, &flags);
  ByteChunk incoming;
  if (!data)
  {
    // A state without this plug-in's property (an empty or foreign one)
    // stands for the defaults.
    if (!WriteDefaultsChunk(&incoming)) return LV2_STATE_ERR_NO_SPACE;
  }
  else
  {
    if (type != mChunkType) return LV2_STATE_ERR_BAD_TYPE;
    const int expected = StateChunkSize();
    // Only a whole state is taken: a short or long one changes nothing.
    if (expected <= 0 || size != static_cast<size_t>(expected)) return LV2_STATE_ERR_UNKNOWN;
    if (incoming.PutBytes(data, expected) != expected) return LV2_STATE_ERR_NO_SPACE;
  }
  {
    // One step for a run: it sees all of the state or none of it.
    RecursiveMutex::Lock lock(mMutex);
    UnserializeState(&incoming, 0);
    // The bypass word is not applied: see WriteStateChunk. The host owns the
    // ports: at the next run each port is read again, and one that does not
    // hold its parameter's restored value (as a float) sets the parameter, so
    // what the host shows and what the plug-in runs cannot differ; one that
    // does keeps the exact value the chunk carried.
    for (int i = 0; i < mLayout.nParams; ++i) mLastPort.Get()[i] = std::numeric_limits<float>::quiet_NaN();
  }
  RedrawParamControls();
  return LV2_STATE_SUCCESS;
}

bool IEffectLV2::WriteDefaultsChunk(ByteChunk* pChunk)
{
  for (int i = 0, n = NParams(); i < n; ++i)
  {
    const double value = GetParam(i)->GetDefault();
    if (pChunk->Put(&value) <= 0) return false;
  }
  return true;
}

void IEffectLV2::BeginInformHostOfParamChange(int paramIdx)
{
  if (mEditSink) mEditSink->BeginEdit(paramIdx);
}

void IEffectLV2::InformHostOfParamChange(int paramIdx, double normalizedValue)
{
  const IParam* param = GetParam(paramIdx);
  if (mEditSink && param) mEditSink->PerformEdit(paramIdx, param->Stepped(param->GetNonNormalized(normalizedValue)));
}

void IEffectLV2::EndInformHostOfParamChange(int paramIdx)
{
  if (mEditSink) mEditSink->EndEdit(paramIdx);
}

void IEffectLV2::GetTimeSig(int* pNum, int* pDenom)
{
  if (pNum) *pNum = 4;
  if (pDenom) *pDenom = 4;
}

void IEffectLV2::GetTime(ITimeInfo* pTimeInfo)
{
  if (pTimeInfo) *pTimeInfo = ITimeInfo();
}
