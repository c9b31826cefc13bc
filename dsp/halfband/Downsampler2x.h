// Two-path polyphase IIR half-band decimator: two input samples in, one out.
#pragma once

#include "dsp/halfband/AllPassBank.h"
#include "dsp/halfband/StageProc.h"

namespace halfband {

template <int N, class T = double>
class Downsampler2x : public AllPassBank<N, T>
{
public:
  // input[0] is the earlier sample and feeds the odd chain; input[1] feeds the
  // even chain.
  T process_sample(const T* input)
  {
    const T even = StageProc<T>::ProcessChain(input[1], 0, N, this->coefs, this->prevIn, this->prevOut);
    const T odd = StageProc<T>::ProcessChain(input[0], 1, N, this->coefs, this->prevIn, this->prevOut);
    return Combine(odd, even);
  }

  // The output from the two chains' results.
  static T Combine(T odd, T even) { return (odd + even) * T(0.5); }

  // output holds n samples, input 2 * n.
  void process_block(T* output, const T* input, int n)
  {
    for (int i = 0; i < n; ++i) output[i] = process_sample(input + 2 * i);
  }
};

}  // namespace halfband
