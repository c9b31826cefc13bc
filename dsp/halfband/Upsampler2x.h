// Two-path polyphase IIR half-band interpolator: one input sample in, two out.
#pragma once

#include "dsp/halfband/AllPassBank.h"
#include "dsp/halfband/StageProc.h"

namespace halfband {

template <int N, class T = double>
class Upsampler2x : public AllPassBank<N, T>
{
public:
  // out0 is the earlier of the two output samples. Unit gain in the pass band.
  void process_sample(T& out0, T& out1, T input)
  {
    out0 = StageProc<T>::ProcessChain(input, 0, N, this->coefs, this->prevIn, this->prevOut);
    out1 = StageProc<T>::ProcessChain(input, 1, N, this->coefs, this->prevIn, this->prevOut);
  }

  // output holds 2 * n samples, input n.
  void process_block(T* output, const T* input, int n)
  {
    for (int i = 0; i < n; ++i) process_sample(output[2 * i], output[2 * i + 1], input[i]);
  }
};

}  // namespace halfband
