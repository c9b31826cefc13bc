#pragma once
// The tape-colour shaper written step by step as the curve is defined: the
// record chosen by the sign, the range tests before the interpolation, the
// sign of the result. The product's Shape reaches the same bits by clamping
// the table position instead (no branch, the same form on every lane type);
// the tests and the reference loop hold it to this one.
#include <cmath>

#include "dsp/tapecolor_table.h"

inline double ReferenceShapeSample(double y)
{
  const ShaperTable& table = *cliptable[y < 0.0 ? 1 : 0];
  const double a = std::fabs(y);
  const double u = a / (a + 3.0);  // NaN for an infinite or NaN input
  const double p = (u - static_cast<double>(table.start)) * static_cast<double>(table.scale);

  // The index is p truncated toward zero; a NaN position counts as negative.
  // The range tests come before the conversion so it never sees a value an int
  // cannot hold.
  double v;
  if (!(p > -1.0))
  {
    v = static_cast<double>(table.values[0]);
  }
  else if (p >= static_cast<double>(table.count - 1))
  {
    v = static_cast<double>(table.values[table.count - 1]);
  }
  else
  {
    const int i = static_cast<int>(p);
    const double frac = p - static_cast<double>(i);
    v = static_cast<double>(table.values[i + 1]) * frac + (1.0 - frac) * static_cast<double>(table.values[i]);
  }

  const double magnitude = std::fabs(v);
  return std::signbit(y) ? magnitude : -magnitude;
}

struct ReferenceShapeSampleFn
{
  double operator()(double y) const { return ReferenceShapeSample(y); }
};
