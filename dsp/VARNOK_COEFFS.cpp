// The filter bank of VARNOK_COEFFS.h: coefficient calculation and the per-sample processing.
#include "dsp/VARNOK_COEFFS.h"

#include <cmath>

void VARNOK_COEFFS::Calc(double sampleRate)
{
  // Truncation toward zero and the clamp commute for these bounds; clamping
  // first keeps the conversion inside the int range.
  if (!(sampleRate >= 1.0))
    clampedRate = 1.0;
  else if (sampleRate > 192000.0)
    clampedRate = 192000.0;
  else
    clampedRate = static_cast<double>(static_cast<int>(sampleRate));

  piOverRate = 3.141592653589793 / clampedRate;
  dcCoef = 62.83185307179586 / clampedRate;
  dcGain = 1.0 / (dcCoef + 1.0);
  dcPole = 1.0 - dcCoef;
}

VARNOK_COEFFS::ChainCoefs VARNOK_COEFFS::CornerCoefs(double frequency) const
{
  ChainCoefs c;
  const double T = std::tan(frequency * piOverRate);
  const double r = 1.0 / T;
  for (int k = 0; k < 4; ++k)
  {
    c.norm[k] = 1.0 / ((kSectionA[k] + r) / T + 1.0);
    c.back[k] = (r - kSectionA[k]) / T + 1.0;
  }
  const float tSingle = static_cast<float>(T);
  const float tsqSingle = tSingle * tSingle;
  const double Tsq = static_cast<double>(tsqSingle);
  c.invTsq = 1.0 / Tsq;
  c.mid = 2.0 * (1.0 - c.invTsq);
  c.hpMid = -(2.0 / Tsq);
  return c;
}

double VARNOK_COEFFS::Process(double x, double frequency, double boostDb)
{
  return ProcessWith(x, CornerCoefs(frequency), GainTarget(boostDb));
}
