#include "dsp/PowerOfTen.h"

#include <cmath>

double PowerOfTen(double exponent)
{
  return std::pow(10.0, exponent);
}
