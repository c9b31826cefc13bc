// Coefficients and state of one half-band stage: N first-order all-pass
// sections, split into an even and an odd chain.
#pragma once

#include <cmath>

namespace halfband {

template <int N, class T = double>
struct AllPassBank
{
  static_assert(N >= 1, "a half-band stage needs at least one coefficient");

  static constexpr int kNumCoefs = N;

  T coefs[N] = {};
  T prevIn[N] = {};   // for section j, its input on the previous step
  T prevOut[N] = {};  // for section j, its output on the previous step

  // Copies N coefficients; the filter state is left as it is.
  void set_coefs(const double (&newCoefs)[N])
  {
    for (int j = 0; j < N; ++j) coefs[j] = static_cast<T>(newCoefs[j]);
  }

  bool state_is_finite() const
  {
    for (int j = 0; j < N; ++j)
      if (!std::isfinite(prevIn[j]) || !std::isfinite(prevOut[j])) return false;
    return true;
  }

  void clear_buffers()
  {
    for (int j = 0; j < N; ++j)
    {
      prevIn[j] = T(0);
      prevOut[j] = T(0);
    }
  }
};

}  // namespace halfband
