// IEffectBase: construction, default hooks, the editor link, channel layouts,
// host identity and labels. Buffers are in IEffectBaseBuffers.cpp, the
// parameter chunk and presets in IEffectBaseState.cpp.
#include "framework/IEffectBase.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "framework/TextCopy.h"

namespace {
// Reads one signed decimal count like "%d"; *pEnd is left at the first
// unread character. Out-of-range numbers saturate.
bool ReadCount(const char* p, int* pValue, const char** pEnd)
{
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(p, &end, 10);
  *pEnd = end;
  // Without digits *pValue is left alone, so the caller's initial 0 stands.
  if (end == p) return false;
  *pValue = v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : static_cast<int>(v));
  return true;
}

// Only the haystack is lowered, so the needle must already be lower case. The h[k] test stops a
// partial match at the haystack's terminator.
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

}  // namespace

IEffectBase::IEffectBase(int nParams, const char* channelIOStr, int nPresets, const char* effectName,
                         const char* productName, const char* mfrName, int vendorVersion, int uniqueID, int mfrID,
                         int latency, bool plugDoesMidi, bool plugDoesChunks, bool plugIsInst, EAPI plugAPI)
  : mUniqueID(uniqueID),
    mMfrID(mfrID),
    mVersion(vendorVersion),
    mAPI(plugAPI),
    mStateChunks(plugDoesChunks),
    mIsInst(plugIsInst),
    mDoesMIDI(plugDoesMidi),
    mLatency(latency)
{
  // Running out of memory ends the loop early instead of failing the constructor, so NParams() may
  // be smaller than nParams and later loops must use the former.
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
    // A program change in a block may capture the state into an empty slot:
    // its room is made here, not on the audio thread.
    preset->mChunk.Reserve(mParams.GetSize() * static_cast<int>(sizeof(double)));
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
    // For "1-2" the first read stops at the dash and gives 1, and the second starts after it and
    // gives 2. Without a dash the output count is not read.
    if (ReadCount(p, &nIn, &end) && *end == '-') ReadCount(end + 1, &nOut, &end);
    ChannelIO* io = new (std::nothrow) ChannelIO(nIn, nOut);
    if (io && mChannelIO.Add(io))
    {
      // The maxima are taken separately for inputs and outputs, so "1-2 2-1" creates two channels
      // of each, a pair that LegalIO still rejects because it is not in the list.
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
    // The record holds the address of the slot, not the slot's value, so a later change of the
    // slot's pointer needs no update here.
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
  // The editor is destroyed first, while the parameters and the other members still exist.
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
  // This is the default processing: audio passes through until a plug-in overrides the hook.
  CopyInputsToOutputs(inputs, outputs, nFrames);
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
  // No length is passed in, so the caller must supply at least startPos + NParams() doubles.
  if (!incomingState || startPos < 0) return false;
  for (int i = 0, n = NParams(); i < n; ++i)
  {
    double stored;
    // The offset counts doubles, not bytes: startPos 2 and parameter 1 read from byte 24. Copying
    // the bytes out avoids any need for incomingState to be aligned for a double.
    std::memcpy(&stored, incomingState + (static_cast<size_t>(startPos) + i) * sizeof(double), sizeof(double));
    const float diff = static_cast<float>(GetParam(i)->Value()) - static_cast<float>(stored);
    // The test is written as a negated range so that a NaN difference, for which both comparisons
    // are false, counts as a mismatch. The tolerance applies to plain values, not normalized ones.
    if (!(diff < 1e-5f && diff > -1e-5f)) return false;
  }
  return true;
}

void IEffectBase::SetParameterFromGUI(int paramIdx, double normalizedValue)
{
  IParam* param = GetParam(paramIdx);
  if (!param) return;
  {
    RecursiveMutex::Lock lock(mMutex);
    // The value is stored before the host hears of it, so a host that reads the parameter back
    // during its edit call gets the new one.
    param->SetNormalized(normalizedValue);
  }
  // A host may block in its edit call: a block trying the mutex meanwhile
  // must find it free.
  InformHostOfParamChange(paramIdx, normalizedValue);
  // OnParamChange in this class locks the same mutex again, which works because the mutex is
  // recursive for the thread that holds it.
  RecursiveMutex::Lock lock(mMutex);
  OnParamChange(paramIdx);
}

void IEffectBase::AttachGraphics(IEditorLink* pGraphics)
{
  if (!pGraphics) return;
  RecursiveMutex::Lock lock(mMutex);
  // The values are pushed and the pointer is published in one locked section, so a parameter
  // change made under the mutex cannot fall between the two and be missed by the new editor.
  for (int i = 0, n = NParams(); i < n; ++i) pGraphics->SetParameterFromPlug(i, GetParam(i)->GetNormalized(), true);
  mGraphics = pGraphics;
}

void IEffectBase::RedrawParamControls()
{
  if (!mGraphics) return;
  // Plain values go out here with normalized false, leaving the conversion to the editor, whereas
  // AttachGraphics sends values that are already normalized.
  for (int i = 0, n = NParams(); i < n; ++i)
    if (const IParam* param = GetParam(i)) mGraphics->SetParameterFromPlug(i, param->Value(), false);
}

void IEffectBase::ConnectChannelsAndMakeDelay()
{
  SetInputChannelConnections(0, NInChannels(), true);
  SetOutputChannelConnections(0, NOutChannels(), true);
  // The delay line is created once; a repeated call keeps the existing line and its contents. If
  // the allocation fails mDelay stays null, which is why SetLatency tests it.
  if (NInChannels() > 0 && !mDelay)
  {
    mDelay = new (std::nothrow) ChannelDelayLine(NInChannels(), NOutChannels());
    if (mDelay) mDelay->SetDelay(mLatency);
  }
}

void IEffectBase::SetLatency(int samples)
{
  mLatency = samples;
  // SetDelay clears the stored samples even when the length is unchanged, so each call restarts
  // the pass-through with silence for the length of the delay.
  if (mDelay) mDelay->SetDelay(samples);
}

// ---- channels ----

bool IEffectBase::LegalIO(int nIn, int nOut) const
{
  for (int i = 0, n = mChannelIO.GetSize(); i < n; ++i)
  {
    const ChannelIO* io = mChannelIO.Get(i);
    // A negative count is a wildcard. With "1-1 2-2", the query (-1, 2) matches the second item,
    // (2, -1) matches it too, and (1, 2) matches none. Two negative counts match as soon as the
    // list has an item.
    const bool match = nIn < 0 ? (nOut < 0 || io->mOut == nOut) : (io->mIn == nIn && (nOut < 0 || io->mOut == nOut));
    if (match) return true;
  }
  return false;
}

// ---- host identity ----

void IEffectBase::SetHost(const char* host, int version)
{
  mHost = LookUpHost(host);
  mHostVersion = version;
}

EHost IEffectBase::LookUpHost(const char* host)
{
  // The texts are searched for anywhere in the host's name and must be lower case for
  // ContainsNoCase. Order matters, since the first hit wins: a name containing both "cubase" and
  // "live" yields kHostCubase. Put a more specific text ahead of a general one that it could be
  // confused with.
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

namespace {
void ReplaceLabel(PtrList<StringBuf>& labels, int idx, const char* label)
{
  // The old label is removed before the new one is built, so running out of memory afterwards does
  // not bring it back.
  if (labels.Get(idx)) labels.Delete(idx);
  StringBuf* text = new (std::nothrow) StringBuf;
  if (!text) return;
  // The list owns the text only once Insert succeeds; until then it must be deleted here.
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
  // The returned text belongs to the stored label, so it must not be kept across a call that
  // replaces that label.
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
  // Names are compared by content, so equal texts at different addresses share one group. The list
  // keeps the caller's pointer, and the text must therefore outlive its use here.
  for (int i = 0, n = mParamGroups.GetSize(); i < n; ++i)
    if (std::strcmp(mParamGroups.Get(i), name) == 0) return i;
  if (!mParamGroups.Add(name)) return -1;
  return mParamGroups.GetSize() - 1;
}
