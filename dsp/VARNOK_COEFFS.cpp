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

// A section's state is read only by that section, so shifting it right after
// its output is formed gives the same numbers as shifting all of them at the
// end of the call.
double VARNOK_COEFFS::RunLowPass(SectionState (&chain)[4], double v, const ChainCoefs& c)
{
  double sum = 0.0;
  for (int k = 0; k < 4; ++k)
  {
    SectionState& s = chain[k];
    const double w0 = v - c.norm[k] * (c.mid * s.w1 + c.back[k] * s.w2);
    sum = (2.0 * s.w1 + w0) + s.w2;
    s.w2 = s.w1;
    s.w1 = w0;
    if (k < 3) v = c.norm[k] * sum;
  }
  return sum;
}

double VARNOK_COEFFS::RunHighPass(SectionState (&chain)[4], double v, const ChainCoefs& c)
{
  double sum = 0.0;
  for (int k = 0; k < 4; ++k)
  {
    SectionState& s = chain[k];
    const double w0 = v - c.norm[k] * (c.mid * s.w1 + c.back[k] * s.w2);
    sum = c.invTsq * s.w2 + (c.hpMid * s.w1 + c.invTsq * w0);
    s.w2 = s.w1;
    s.w1 = w0;
    if (k < 3) v = c.norm[k] * sum;
  }
  return sum;
}

double VARNOK_COEFFS::Process(double x, double frequency, double boostDb)
{
  const ChainCoefs c = CornerCoefs(frequency);
  const double gainTarget = std::pow(10.0, boostDb * 0.05);
  const double norm4 = c.norm[3];

  const double u = x + x;

  // Boost branch: low band without DC blocker, asymmetric signed follower.
  const double sFollow = RunLowPass(followChain, u, c);
  const double low = norm4 * sFollow;
  const double k = (low >= envelope) ? 0.03 : 0.015;
  envelope = (k * sFollow) * norm4 + (1.0 - k) * envelope;
  boostGain = boostGain * 0.999 + gainTarget * 0.0010000000000000009;

  // High branch.
  highDc = (highDc * dcPole + (x - prevInput)) * dcGain;
  const double sHigh = RunHighPass(highChain, highDc, c);

  // Low branch, fed with the doubled input.
  lowDc = (dcPole * lowDc + (u - prevDoubled)) * dcGain;
  const double sLow = RunLowPass(lowChain, lowDc, c);

  const double out = (sHigh + sLow) * norm4 + boostGain * envelope;

  prevInput = x;
  prevDoubled = u;
  return out;
}
