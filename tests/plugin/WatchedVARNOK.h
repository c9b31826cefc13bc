#pragma once
// VARNOK that notes what each block ran on, for the tests of the audio
// thread beside a busy main thread: the targets and mode values of every
// block that read them under the mutex (while recording), and the number of
// blocks that ran on their last values. Written by the audio thread only,
// into room made beforehand, so noting allocates nothing; read after that
// thread has finished.
#include <cstddef>
#include <vector>

#include "plugin/VARNOK/VARNOK.h"

class WatchedVARNOK : public VARNOK
{
public:
  struct Seen
  {
    double boost, frequency, outputGain, oversampling, bypass;
    bool operator==(const Seen&) const = default;
  };

  explicit WatchedVARNOK(size_t room = 100000) : VARNOK(IEffectInstanceInfo()) { seen.reserve(room); }

  void ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames) override
  {
    if (RunsOnLastValues())
      ++blocksOnLastValues;
    else if (recording && seen.size() < seen.capacity())
      seen.push_back(Now());
    VARNOK::ProcessDoubleReplacing(inputs, outputs, nFrames);
  }

  // What a block would run on now; the caller holds the mutex or no other
  // thread runs.
  Seen Now() const
  {
    return {TargetBoost(),
            TargetFrequency(),
            TargetOutputGain(),
            GetParam(kOversampling)->Value(),
            GetParam(kBypass)->Value()};
  }

  bool recording = false;
  long blocksOnLastValues = 0;
  std::vector<Seen> seen;
};
