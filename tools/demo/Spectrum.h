// The average magnitude spectrum of a recording (all channels summed),
// and the picture that sets two of them side by side.
#pragma once

#include <string>
#include <vector>

namespace demo {

struct Spectrum
{
  double sampleRate = 0.0;
  int fftSize = 0;
  // Power per bin 0 .. fftSize / 2, scaled so that a full-scale sine reads
  // 0 dB at its bin.
  std::vector<double> power;

  double BinHz() const { return sampleRate / fftSize; }
  // Level in dB of the power between two frequencies (mean over the bins).
  double BandLevelDb(double lowHz, double highHz) const;
};

// Welch average: Hann windows of `fftSize` frames, half overlapping.
Spectrum AverageSpectrum(const std::vector<std::vector<double>>& channels, double sampleRate, int fftSize);

struct SpectrumPlot
{
  int width = 1000;
  int height = 520;
  std::string title;
  std::string beforeLabel;
  std::string afterLabel;
};

// Writes a PNG: both spectra on a logarithmic frequency axis, 1/6-octave
// smoothed. False with a message when the file cannot be written.
bool WriteSpectrumPng(const std::string& path, const Spectrum& before, const Spectrum& after, const SpectrumPlot& plot,
                      std::string* error);

}  // namespace demo
