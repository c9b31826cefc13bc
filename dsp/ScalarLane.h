// A plain double as a lane type: the operations the signal maths uses beyond
// + - * / and unary minus, for one value. The lane types (StereoLanes, ...)
// offer the same operations lane by lane with the same IEEE results, so maths
// written once over its value type gives the same digits on one channel and
// on several at once.
#pragma once

#include <cmath>

// ifTrue where a >= b, else ifFalse (a NaN compares false).
inline double SelectGreaterEqual(double a, double b, double ifTrue, double ifFalse)
{
  return a >= b ? ifTrue : ifFalse;
}

inline double Abs(double a)
{
  return std::fabs(a);
}

// The larger of a and b, and b when either is a NaN or both are equal (the
// order the x86 max and min instructions define, so a lane type can use them).
inline double MaxOrSecond(double a, double b)
{
  return a > b ? a : b;
}

inline double MinOrSecond(double a, double b)
{
  return a < b ? a : b;
}

// magnitude (its sign bit clear) with the sign opposite to y's sign bit.
inline double SignOppositeTo(double magnitude, double y)
{
  return std::signbit(y) ? magnitude : -magnitude;
}

// For a position from 0 up to the index of the table's last-but-one entry:
// whole = the position truncated, at = table[whole], next = table[whole + 1].
inline void LookUpNeighbours(const double* table, double position, double& whole, double& at, double& next)
{
  const int i = static_cast<int>(position);
  whole = static_cast<double>(i);
  at = table[i];
  next = table[i + 1];
}

// f on the value (a lane type applies it to each lane).
template <class F>
inline double PerLane(double x, F f)
{
  return f(x);
}
