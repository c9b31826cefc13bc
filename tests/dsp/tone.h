// Sine measurement for the filter tests: the amplitude of one frequency in a
// stretch of signal, by correlation with a complex tone (one DFT bin).
#pragma once

#include <cmath>
#include <complex>
#include <vector>

namespace dsptest {

inline constexpr double kPi = 3.14159265358979323846;

// Amplitude of the component at `cycles` per sample in signal[start, start + count).
// Choose count so that it holds a whole number of periods.
inline double ToneAmplitude(const std::vector<double>& signal, double cycles, std::size_t start, std::size_t count)
{
  std::complex<double> acc = 0.0;
  for (std::size_t i = start; i < start + count; ++i)
    acc += signal[i] * std::polar(1.0, -2.0 * kPi * cycles * static_cast<double>(i));
  return 2.0 * std::abs(acc) / static_cast<double>(count);
}

inline double ToDb(double gain)
{
  return 20.0 * std::log10(gain);
}

}  // namespace dsptest
