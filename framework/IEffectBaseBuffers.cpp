// IEffectBase, buffer half: block size and scratch buffers, channel
// connections, attaching the host's arrays, and running a block through the
// plug-in or the pass-through, in pieces of at most the block size.
#include <cstring>
#include <type_traits>

#include "framework/IEffectBase.h"

namespace {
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

// Gives each connected channel of [idx, idx + n) the next of the host's
// arrays: a 64-bit one is read or written in place, a 32-bit one goes
// through the channel's scratch buffer, converted piece by piece when the
// block is processed. The channel keeps only the kind attached last.
template <class Channel, class Sample>
void AttachHostArrays(const PtrList<Channel>& list, int idx, int n, Sample** ppData, double* Channel::*host64,
                      float* Channel::*host32, double** Channel::*slot)
{
  if (!ppData) return;
  VisitChannels(list, idx, n, [&](Channel& ch) {
    if (!ch.mConnected) return;
    if constexpr (std::is_same_v<Sample, double>)
    {
      ch.*host64 = *ppData++;
      ch.*host32 = nullptr;
      *(ch.*slot) = ch.*host64;
    }
    else
    {
      ch.*host32 = *ppData++;
      ch.*host64 = nullptr;
      *(ch.*slot) = ch.mScratchBuf.Get();
    }
  });
}

}  // namespace

void IEffectBase::CopyInputsToOutputs(double** inputs, double** outputs, int nFrames)
{
  if (!outputs || nFrames <= 0) return;
  const int nIn = NInChannels();
  for (int i = 0, n = NOutChannels(); i < n; ++i)
  {
    if (!outputs[i]) continue;
    if (i < nIn && inputs && inputs[i])
    {
      if (inputs[i] != outputs[i]) std::memmove(outputs[i], inputs[i], static_cast<size_t>(nFrames) * sizeof(double));
    }
    else
      ZeroDoubles(outputs[i], nFrames);
  }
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

// ---- channel connections and host arrays ----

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
  AttachHostArrays(mInChannels, idx, n, ppData, &InChannel::mHost64, &InChannel::mHost32, &InChannel::mSrc);
}

void IEffectBase::AttachInputBuffers(int idx, int n, float** ppData, int /*nFrames*/)
{
  AttachHostArrays(mInChannels, idx, n, ppData, &InChannel::mHost64, &InChannel::mHost32, &InChannel::mSrc);
}

void IEffectBase::AttachOutputBuffers(int idx, int n, double** ppData)
{
  AttachHostArrays(mOutChannels, idx, n, ppData, &OutChannel::mHost64, &OutChannel::mFDest, &OutChannel::mDest);
}

void IEffectBase::AttachOutputBuffers(int idx, int n, float** ppData)
{
  AttachHostArrays(mOutChannels, idx, n, ppData, &OutChannel::mHost64, &OutChannel::mFDest, &OutChannel::mDest);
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

  const bool useDelay = passThrough && mLatency != 0 && mDelay && mDelay->NInputChannels() <= NInChannels() &&
                        mDelay->NOutputChannels() <= NOutChannels();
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
