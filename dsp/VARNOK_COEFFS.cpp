// The filter bank of VARNOK_COEFFS.h: its rate constants.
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
