/*
 * Raises 10 to single or paired exponents, one std::pow per lane.
 */
#include "dsp/PowerOfTen.h"

#include <cmath>

double PowerOfTen(double exponent)
{
  return std::pow(10.0, exponent);
}

void PowersOfTen(const StereoLanes (&exponents)[2], StereoLanes (&powers)[2])
{
  // Both lanes are read before the write, so powers may alias exponents.
  for (int p = 0; p < 2; ++p)
    powers[p] = StereoLanes::Make(PowerOfTen(exponents[p].Left()), PowerOfTen(exponents[p].Right()));
}
