// Delays every input channel that has a matching output channel by a fixed
// number of samples; used to keep the reported latency while passing through.
#pragma once

#include <cstdint>

#include <stdexcept>  // util/heapbuf.h catches std::length_error

#include "util/heapbuf.h"

class ChannelDelayLine
{
public:
  ChannelDelayLine(int nInputChannels, int nOutputChannels);

  // Resizes the storage to delay x input channels, rewinds and clears it.
  // Returns false when the storage could not grow; the line then copies its
  // input through undelayed.
  bool SetDelay(int delaySamples);

  // Output c at frame s is input c from exactly GetDelay() frames earlier
  // (zeros during the first frames); outputs without a matching input are not
  // written. Inputs and outputs may be the same arrays.
  void ProcessBlock(double** inputs, double** outputs, int nFrames);

  int64_t GetDelay() const { return mDelay; }
  int NInputChannels() const { return mNInputChannels; }
  int NOutputChannels() const { return mNOutputChannels; }

private:
  TypedBuf<double> mStorage;
  uint64_t mWritePos = 0;
  int mNInputChannels;
  int mNOutputChannels;
  int64_t mDelay = 0;
};
