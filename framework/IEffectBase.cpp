#include "framework/IEffectBase.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "framework/TextCopy.h"

namespace
{
// Reads one signed decimal count like "%d"; *pEnd is left at the first
// unread character. Out-of-range numbers saturate.
bool ReadCount(const char* p, int* pValue, const char** pEnd)
{
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(p, &end, 10);
  *pEnd = end;
  if (end == p) return false;
  *pValue = v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : static_cast<int>(v));
  return true;
}

bool ContainsNoCase(const char* haystack, const char* needle)
{
  const size_t n = std::strlen(needle);
  for (const char* h = haystack; *h; ++h)
  {
    size_t k = 0;
    while (k < n && h[k] && std::tolower(static_cast<unsigned char>(h[k])) == needle[k]) ++k;
    if (k == n) return true;
  }
  return false;
}

void FloatToDouble(const float* src, double* dst, int n)
{
  for (int i = 0; i < n; ++i) dst[i] = src[i];
}

void DoubleToFloat(const double* src, float* dst, int n)
{
  for (int i = 0; i < n; ++i) dst[i] = static_cast<float>(src[i]);
}

void ZeroDoubles(double* p, int n)
{
  if (p && n > 0) std::memset(p, 0, static_cast<size_t>(n) * sizeof(double));
}

// Calls visit for every channel in [idx, idx + n) that the list holds.
template <class Channel, class Visit>
void VisitChannels(const PtrList<Channel>& list, int idx, int n, Visit&& visit)
{
  const long long count = list.GetSize();
  const long long last = static_cast<long long>(idx) + n;
  const int end = static_cast<int>(last < count ? last : count);
  for (int i = idx < 0 ? 0 : idx; i < end; ++i) visit(*list.Get(i));
}

}  // namespace

IEffectBase::IEffectBase(int nParams, const char* channelIOStr, int nPresets, const char* effectName,
                         const char* productName, const char* mfrName, int vendorVersion, int uniqueID,
                         int mfrID, int latency, bool plugDoesMidi, bool plugDoesChunks, bool plugIsInst,
                         EAPI plugAPI)
  : mUniqueID(uniqueID),
    mMfrID(mfrID),
    mVersion(vendorVersion),
    mAPI(plugAPI),
    mStateChunks(plugDoesChunks),
    mIsInst(plugIsInst),
    mDoesMIDI(plugDoesMidi),
    mLatency(latency)
{
  for (int i = 0; i < nParams; ++i)
  {
    IParam* param = new (std::nothrow) IParam;
    if (!param || !mParams.Add(param))
    {
      delete param;
      break;
    }
  }

  for (int i = 0; i < nPresets; ++i)
  {
    IPreset* preset = new (std::nothrow) IPreset;
    if (!preset || !mPresets.Add(preset))
    {
      delete preset;
      break;
    }
  }

  CopyText(mEffectName, kMaxNameLen, effectName);
  CopyText(mProductName, kMaxNameLen, productName);
  CopyText(mMfrName, kMaxNameLen, mfrName);

  // "inputs-outputs" items separated by single spaces; a count an item lacks
  // stays 0.
  int nInputs = 0, nOutputs = 0;
  for (const char* p = channelIOStr; p;)
  {
    int nIn = 0, nOut = 0;
    const char* end = p;
    if (ReadCount(p, &nIn, &end) && *end == '-') ReadCount(end + 1, &nOut, &end);
    ChannelIO* io = new (std::nothrow) ChannelIO(nIn, nOut);
    if (io && mChannelIO.Add(io))
    {
      if (nIn > nInputs) nInputs = nIn;
      if (nOut > nOutputs) nOutputs = nOut;
    }
    else
      delete io;
    p = std::strchr(p, ' ');
    if (p) ++p;
  }

  // The slots are sized once, so the channel records' pointers into them stay
  // valid; a channel whose slot could not be had is left out.
  nInputs = mInData.Resize(nInputs);
  nOutputs = mOutData.Resize(nOutputs);
  for (int i = 0; i < nInputs; ++i)
  {
    InChannel* ch = new (std::nothrow) InChannel;
    if (!ch || !mInChannels.Add(ch))
    {
      delete ch;
      break;
    }
    ch->mSrc = mInData.Get() + i;
  }
  for (int i = 0; i < nOutputs; ++i)
  {
    OutChannel* ch = new (std::nothrow) OutChannel;
    if (!ch || !mOutChannels.Add(ch))
    {
      delete ch;
      break;
    }
    ch->mDest = mOutData.Get() + i;
  }
}

IEffectBase::~IEffectBase()
{
  delete mGraphics;
  mGraphics = nullptr;
  mParamGroups.Empty();  // its texts live in the parameters
  mParams.Empty();
  mPresets.Empty();
  mInChannels.Empty();
  mOutChannels.Empty();
  mChannelIO.Empty();
  mInputBusLabels.Empty();
  mOutputBusLabels.Empty();
  delete mDelay;
  mDelay = nullptr;
}

void IEffectBase::Reset()
{
  RecursiveMutex::Lock lock(mMutex);
}

void IEffectBase::OnParamChange(int /*paramIdx*/)
{
  RecursiveMutex::Lock lock(mMutex);
}

void IEffectBase::OnActivate(bool /*active*/)
{
  RecursiveMutex::Lock lock(mMutex);
}

void IEffectBase::ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames)
{
  CopyInputsToOutputs(inputs, outputs, nFrames);
}

void IEffectBase::CopyInputsToOutputs(double** inputs, double** outputs, int nFrames)
{
  if (!outputs || nFrames <= 0) return;
  const int nIn = NInChannels();
  for (int i = 0, n = NOutChannels(); i < n; ++i)
  {
    if (!outputs[i]) continue;
    if (i < nIn && inputs && inputs[i])
    {
      if (inputs[i] != outputs[i])
        std::memmove(outputs[i], inputs[i], static_cast<size_t>(nFrames) * sizeof(double));
    }
    else
      ZeroDoubles(outputs[i], nFrames);
  }
}

void IEffectBase::ProcessMidiMsg(IMidiMsg* pMsg)
{
  SendMidiMsg(pMsg);
}

bool IEffectBase::MidiNoteName(int /*noteNumber*/, char* text)
{
  if (text) text[0] = '\0';
  return false;
}

bool IEffectBase::SerializeState(ByteChunk* pChunk)
{
  return SerializeParams(pChunk);
}

int IEffectBase::UnserializeState(ByteChunk* pChunk, int startPos)
{
  return UnserializeParams(pChunk, startPos);
}

bool IEffectBase::CompareState(const unsigned char* incomingState, int startPos)
{
  if (!incomingState || startPos < 0) return false;
  for (int i = 0, n = NParams(); i < n; ++i)
  {
    double stored;
    std::memcpy(&stored, incomingState + (static_cast<size_t>(startPos) + i) * sizeof(double), sizeof(double));
    const float diff = static_cast<float>(GetParam(i)->Value()) - static_cast<float>(stored);
    if (!(diff < 1e-5f && diff > -1e-5f)) return false;
  }
  return true;
}

void IEffectBase::SetParameterFromGUI(int paramIdx, double normalizedValue)
{
  RecursiveMutex::Lock lock(mMutex);
  IParam* param = GetParam(paramIdx);
  if (!param) return;
  param->SetNormalized(normalizedValue);
  InformHostOfParamChange(paramIdx, normalizedValue);
  OnParamChange(paramIdx);
}

void IEffectBase::AttachGraphics(IGraphics* pGraphics)
{
  if (!pGraphics) return;
  RecursiveMutex::Lock lock(mMutex);
  for (int i = 0, n = NParams(); i < n; ++i) pGraphics->SetParameterFromPlug(i, GetParam(i)->GetNormalized(), true);
  pGraphics->PrepDraw();
  mGraphics = pGraphics;
}

void IEffectBase::RedrawParamControls()
{
  if (!mGraphics) return;
  for (int i = 0, n = NParams(); i < n; ++i)
    if (const IParam* param = GetParam(i)) mGraphics->SetParameterFromPlug(i, param->Value(), false);
}

void IEffectBase::SetLatency(int samples)
{
  mLatency = samples;
  if (mDelay) mDelay->SetDelay(samples);
}

void IEffectBase::SetBlockSize(int blockSize)
{
  if (blockSize < 0) blockSize = 0;
  if (blockSize == mBlockSize) return;
  // Pieces are never longer than the block size, so it must not exceed what
  // every scratch buffer really holds.
  int held = blockSize;
  for (int i = 0, n = NInChannels(); i < n; ++i)
  {
    InChannel* ch = mInChannels.Get(i);
    const int got = ch->mScratchBuf.Resize(blockSize);
    if (got < held) held = got;
    ZeroDoubles(ch->mScratchBuf.Get(), got);
    if (!ch->mConnected) *ch->mSrc = ch->mScratchBuf.Get();
  }
  for (int i = 0, n = NOutChannels(); i < n; ++i)
  {
    OutChannel* ch = mOutChannels.Get(i);
    const int got = ch->mScratchBuf.Resize(blockSize);
    if (got < held) held = got;
    ZeroDoubles(ch->mScratchBuf.Get(), got);
    if (!ch->mConnected) *ch->mDest = ch->mScratchBuf.Get();
  }
  mBlockSize = held;
}

void IEffectBase::ZeroScratchBuffers()
{
  auto zero = [](auto& ch) { ZeroDoubles(ch.mScratchBuf.Get(), ch.mScratchBuf.GetSize()); };
  VisitChannels(mInChannels, 0, NInChannels(), zero);
  VisitChannels(mOutChannels, 0, NOutChannels(), zero);
}

// ---- channels ----

bool IEffectBase::LegalIO(int nIn, int nOut) const
{
  for (int i = 0, n = mChannelIO.GetSize(); i < n; ++i)
  {
    const ChannelIO* io = mChannelIO.Get(i);
    const bool match = nIn < 0 ? (nOut < 0 || io->mOut == nOut)
                               : (io->mIn == nIn && (nOut < 0 || io->mOut == nOut));
    if (match) return true;
  }
  return false;
}

bool IEffectBase::IsInChannelConnected(int chIdx) const
{
  const InChannel* ch = mInChannels.Get(chIdx);
  return ch && ch->mConnected;
}

bool IEffectBase::IsOutChannelConnected(int chIdx) const
{
  const OutChannel* ch = mOutChannels.Get(chIdx);
  return ch && ch->mConnected;
}

void IEffectBase::SetInputChannelConnections(int idx, int n, bool connected)
{
  VisitChannels(mInChannels, idx, n, [connected](InChannel& ch) {
    ch.mConnected = connected;
    if (!connected)
    {
      ch.mHost64 = nullptr;
      ch.mHost32 = nullptr;
      *ch.mSrc = ch.mScratchBuf.Get();
    }
  });
}

void IEffectBase::SetOutputChannelConnections(int idx, int n, bool connected)
{
  VisitChannels(mOutChannels, idx, n, [connected](OutChannel& ch) {
    ch.mConnected = connected;
    if (!connected)
    {
      ch.mHost64 = nullptr;
      ch.mFDest = nullptr;
      *ch.mDest = ch.mScratchBuf.Get();
    }
  });
}

void IEffectBase::AttachInputBuffers(int idx, int n, double** ppData, int /*nFrames*/)
{
  if (!ppData) return;
  VisitChannels(mInChannels, idx, n, [&ppData](InChannel& ch) {
    if (!ch.mConnected) return;
    ch.mHost64 = *ppData++;
    ch.mHost32 = nullptr;
    *ch.mSrc = ch.mHost64;
  });
}

void IEffectBase::AttachInputBuffers(int idx, int n, float** ppData, int /*nFrames*/)
{
  if (!ppData) return;
  VisitChannels(mInChannels, idx, n, [&ppData](InChannel& ch) {
    if (!ch.mConnected) return;
    // Converted piece by piece when the block is processed.
    ch.mHost32 = *ppData++;
    ch.mHost64 = nullptr;
    *ch.mSrc = ch.mScratchBuf.Get();
  });
}

void IEffectBase::AttachOutputBuffers(int idx, int n, double** ppData)
{
  if (!ppData) return;
  VisitChannels(mOutChannels, idx, n, [&ppData](OutChannel& ch) {
    if (!ch.mConnected) return;
    ch.mHost64 = *ppData++;
    ch.mFDest = nullptr;
    *ch.mDest = ch.mHost64;
  });
}

void IEffectBase::AttachOutputBuffers(int idx, int n, float** ppData)
{
  if (!ppData) return;
  VisitChannels(mOutChannels, idx, n, [&ppData](OutChannel& ch) {
    if (!ch.mConnected) return;
    ch.mFDest = *ppData++;
    ch.mHost64 = nullptr;
    *ch.mDest = ch.mScratchBuf.Get();
  });
}

// ---- processing ----

void IEffectBase::ProcessBuffers(double /*sampleTypeTag*/, int nFrames)
{
  RunBlock(false, nFrames);
}

void IEffectBase::ProcessBuffers(float /*sampleTypeTag*/, int nFrames)
{
  RunBlock(false, nFrames);
}

void IEffectBase::PassThroughBuffers(double /*sampleTypeTag*/, int nFrames)
{
  RunBlock(true, nFrames);
}

void IEffectBase::PassThroughBuffers(float /*sampleTypeTag*/, int nFrames)
{
  RunBlock(true, nFrames);
}

// A channel goes through its scratch buffer unless the host attached a 64-bit
// array to it: 32-bit, disconnected and never-attached channels all do.
bool IEffectBase::NeedsScratch() const
{
  for (int i = 0, n = NInChannels(); i < n; ++i)
    if (!mInChannels.Get(i)->mHost64) return true;
  for (int i = 0, n = NOutChannels(); i < n; ++i)
    if (!mOutChannels.Get(i)->mHost64) return true;
  return false;
}

void IEffectBase::PointSlotsAt(int offset, int nFrames)
{
  for (int i = 0, n = NInChannels(); i < n; ++i)
  {
    InChannel* ch = mInChannels.Get(i);
    if (ch->mHost64)
      *ch->mSrc = ch->mHost64 + offset;
    else
    {
      double* scratch = ch->mScratchBuf.Get();
      if (ch->mHost32 && nFrames > 0) FloatToDouble(ch->mHost32 + offset, scratch, nFrames);
      *ch->mSrc = scratch;
    }
  }
  for (int i = 0, n = NOutChannels(); i < n; ++i)
  {
    OutChannel* ch = mOutChannels.Get(i);
    *ch->mDest = ch->mHost64 ? ch->mHost64 + offset : ch->mScratchBuf.Get();
  }
}

void IEffectBase::WriteFloatOutputs(int offset, int nFrames)
{
  for (int i = 0, n = NOutChannels(); i < n; ++i)
  {
    OutChannel* ch = mOutChannels.Get(i);
    if (ch->mConnected && ch->mFDest) DoubleToFloat(ch->mScratchBuf.Get(), ch->mFDest + offset, nFrames);
  }
}

void IEffectBase::ZeroHostOutputs(int nFrames)
{
  for (int i = 0, n = NOutChannels(); i < n; ++i)
  {
    OutChannel* ch = mOutChannels.Get(i);
    if (!ch->mConnected) continue;
    if (ch->mHost64)
      ZeroDoubles(ch->mHost64, nFrames);
    else if (ch->mFDest)
      std::memset(ch->mFDest, 0, static_cast<size_t>(nFrames) * sizeof(float));
  }
}

void IEffectBase::RunBlock(bool passThrough, int nFrames)
{
  if (nFrames < 0) return;
  if (nFrames == 0)
  {
    // Flush calls still reach the plug-in, which refreshes its per-block
    // state (smoother coefficients) without touching any sample.
    if (!passThrough)
    {
      PointSlotsAt(0, 0);
      ProcessDoubleReplacing(mInData.Get(), mOutData.Get(), 0);
    }
    return;
  }

  // Scratch buffers hold one block: a longer host block goes through in
  // pieces. With no scratch room at all (block size 0) nothing can be
  // processed safely, so the host's outputs get silence.
  const int maxPiece = NeedsScratch() ? mBlockSize : nFrames;
  if (maxPiece <= 0)
  {
    ZeroHostOutputs(nFrames);
    return;
  }

  const bool useDelay = passThrough && mLatency != 0 && mDelay &&
                        mDelay->NInputChannels() <= NInChannels() && mDelay->NOutputChannels() <= NOutChannels();
  for (int offset = 0; offset < nFrames;)
  {
    const int piece = nFrames - offset < maxPiece ? nFrames - offset : maxPiece;
    PointSlotsAt(offset, piece);
    double** inputs = mInData.Get();
    double** outputs = mOutData.Get();
    if (!passThrough)
      ProcessDoubleReplacing(inputs, outputs, piece);
    else if (useDelay)
      mDelay->ProcessBlock(inputs, outputs, piece);
    else
      CopyInputsToOutputs(inputs, outputs, piece);
    WriteFloatOutputs(offset, piece);
    offset += piece;
  }
  PointSlotsAt(0, 0);  // leave the slots at the start of the host's arrays
}

// ---- host identity ----

void IEffectBase::SetHost(const char* host, int version)
{
  mHost = LookUpHost(host);
  mHostVersion = version;
}

EHost IEffectBase::LookUpHost(const char* host)
{
  static const struct
  {
    const char* mText;
    EHost mHost;
  } kHosts[] = {
    {"cubase", kHostCubase},
    {"reaper", kHostReaper},
    {"nuendo", kHostNuendo},
    {"cakewalk", kHostSonar},
    {"samplitude", kHostSamplitude},
    {"fruity", kHostFL},
    {"live", kHostAbletonLive},
    {"melodyne", kHostMelodyneStudio},
    {"vstmanlib", kHostVSTScanner},
    {"aulab", kHostAULab},
    {"garageband", kHostGarageBand},
    {"forte", kHostForte},
    {"chainer", kHostChainer},
    {"audition", kHostAudition},
    {"orion", kHostOrion},
    {"sawstudio", kHostSAWStudio},
    {"logic", kHostLogic},
    {"digital", kHostDigitalPerformer},
    {"audiomulch", kHostAudioMulch},
    {"presonus", kHostStudioOne},
    {"vst3plugintesthost", kHostVST3TestHost},
    {"protools", kHostProTools},
    {"ardour", kHostArdour},
    {"openmpt", kHostOpenMPT},
    {"renoise", kHostRenoise},
    {"standalone", kHostStandalone},
  };
  if (!host) return kHostUnknown;
  for (const auto& entry : kHosts)
    if (ContainsNoCase(host, entry.mText)) return entry.mHost;
  return kHostUnknown;
}

// ---- labels and groups ----

namespace
{
void ReplaceLabel(PtrList<StringBuf>& labels, int idx, const char* label)
{
  if (labels.Get(idx)) labels.Delete(idx);
  StringBuf* text = new (std::nothrow) StringBuf;
  if (!text) return;
  if (!text->Set(label) || !labels.Insert(idx, text)) delete text;
}
}  // namespace

void IEffectBase::SetInputBusLabel(int idx, const char* label)
{
  if (idx < 0 || idx > 1) return;
  ReplaceLabel(mInputBusLabels, idx, label);
}

void IEffectBase::SetOutputBusLabel(int idx, const char* label)
{
  if (idx < 0) return;
  ReplaceLabel(mOutputBusLabels, idx, label);
}

const char* IEffectBase::GetInputBusLabel(int idx) const
{
  const StringBuf* label = mInputBusLabels.Get(idx);
  return label ? label->Get() : nullptr;
}

const char* IEffectBase::GetOutputBusLabel(int idx) const
{
  const StringBuf* label = mOutputBusLabels.Get(idx);
  return label ? label->Get() : nullptr;
}

int IEffectBase::AddParamGroup(const char* name)
{
  if (!name) return -1;
  for (int i = 0, n = mParamGroups.GetSize(); i < n; ++i)
    if (std::strcmp(mParamGroups.Get(i), name) == 0) return i;
  if (!mParamGroups.Add(name)) return -1;
  return mParamGroups.GetSize() - 1;
}
