/*
 * Delays audio with one ring of past samples per input channel, all kept in a single block of
 * storage and sharing one write position. SetDelay sizes and clears the rings, and ProcessBlock
 * swaps each new sample with the one stored a full delay earlier. A delay of zero needs no storage
 * and becomes a plain copy.
 */
#include "framework/ChannelDelayLine.h"

#include <cstring>

ChannelDelayLine::ChannelDelayLine(int nInputChannels, int nOutputChannels)
  : mNInputChannels(nInputChannels > 0 ? nInputChannels : 0),
    mNOutputChannels(nOutputChannels > 0 ? nOutputChannels : 0)
{}

bool ChannelDelayLine::SetDelay(int delaySamples)
{
  mWritePos = 0;
  mDelay = delaySamples > 0 ? delaySamples : 0;
  const int64_t wanted = mDelay * mNInputChannels;
  bool ok =
      wanted <= (1 << 30) / static_cast<int64_t>(sizeof(double)) && mStorage.Resize(static_cast<int>(wanted)) == wanted;
  if (!ok)
  {
    // Never index past what the storage holds.
    mStorage.Resize(0);
    mDelay = 0;
  }
  if (mStorage.GetSize() > 0) std::memset(mStorage.Get(), 0, static_cast<size_t>(mStorage.GetBytes()));
  return ok;
}

void ChannelDelayLine::ProcessBlock(double** inputs, double** outputs, int nFrames)
{
  const int nCh = mNInputChannels < mNOutputChannels ? mNInputChannels : mNOutputChannels;
  if (!inputs || !outputs || nFrames <= 0) return;

  if (mDelay == 0)
  {
    for (int c = 0; c < nCh; ++c)
      if (inputs[c] != outputs[c]) std::memmove(outputs[c], inputs[c], static_cast<size_t>(nFrames) * sizeof(double));
    return;
  }

  double* storage = mStorage.Get();
  const uint64_t delay = static_cast<uint64_t>(mDelay);
  for (int s = 0; s < nFrames; ++s)
  {
    for (int c = 0; c < nCh; ++c)
    {
      // Each channel owns a run of delay cells: with a delay of 3, channel 1 at write position 2
      // uses cell 1 * 3 + 2 = 5.
      double& cell = storage[static_cast<uint64_t>(c) * delay + mWritePos];
      // Read the input first: the host may hand over the same array as output.
      const double in = inputs[c][s];
      outputs[c][s] = cell;
      cell = in;
    }
    mWritePos = (mWritePos + 1) % delay;
  }
}
