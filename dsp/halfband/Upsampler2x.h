// Two-path polyphase IIR half-band interpolator: one input sample in, two out.
#pragma once

#include "dsp/halfband/StageProc.h"

namespace halfband
{

template <int N, class T = double>
class Upsampler2x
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

  // out0 is the earlier of the two output samples. Unit gain in the pass band.
  void process_sample(T& out0, T& out1, T input)
  {
    out0 = StageProc<T>::ProcessChain(input, 0, N, coefs, prevIn, prevOut);
    out1 = StageProc<T>::ProcessChain(input, 1, N, coefs, prevIn, prevOut);
  }

  // output holds 2 * n samples, input n.
  void process_block(T* output, const T* input, int n)
  {
    for (int i = 0; i < n; ++i) process_sample(output[2 * i], output[2 * i + 1], input[i]);
  }
};

} // namespace halfband
