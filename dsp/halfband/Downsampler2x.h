// Two-path polyphase IIR half-band decimator: two input samples in, one out.
#pragma once

#include "dsp/halfband/StageProc.h"

namespace halfband
{

template <int N, class T = double>
class Downsampler2x
{
  static_assert(N >= 1, "a half-band stage needs at least one coefficient");

public:
  static constexpr int kNumCoefs = N;

  T coefs[N] = {};
  T prevIn[N] = {};
  T prevOut[N] = {};

  // Copies N coefficients; the filter state is left as it is.
  void set_coefs(const double (&newCoefs)[N])
  {
    for (int j = 0; j < N; ++j) coefs[j] = static_cast<T>(newCoefs[j]);
  }

  void clear_buffers()
  {
    for (int j = 0; j < N; ++j)
    {
      prevIn[j] = T(0);
      prevOut[j] = T(0);
    }
  }

  // input[0] is the earlier sample and feeds the odd chain; input[1] feeds the
  // even chain.
  T process_sample(const T* input)
  {
    const T even = StageProc<T>::ProcessChain(input[1], 0, N, coefs, prevIn, prevOut);
    const T odd = StageProc<T>::ProcessChain(input[0], 1, N, coefs, prevIn, prevOut);
    return (odd + even) * T(0.5);
  }

  // output holds n samples, input 2 * n.
  void process_block(T* output, const T* input, int n)
  {
    for (int i = 0; i < n; ++i) output[i] = process_sample(input + 2 * i);
  }
};

} // namespace halfband
