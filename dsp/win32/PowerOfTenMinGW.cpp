// MinGW-w64's pow for a positive finite base other than 1 and an exponent y
// that is finite, not 0, not 0.5 and not a whole number is
//   (double) exp2l(y * log2l(x))
// in the x87 unit (long double, under the caller's x87 control word), after
// a classification of both arguments and a modf. exp2l cuts its argument t
// into the whole part n toward zero (frndint under a control word switched
// to truncation, and back) and the fraction t - n, takes 2^(t - n) with
// f2xm1 plus 1 and scales by 2^n (fscale). Here log2l(10) is kept per control
// word, n comes from an SSE estimate (a control-word switch waits for all the
// floating-point work in flight), checked against t only where the estimate
// lies near a whole number, and the scaling
// by 2^n, exact in either unit, happens after the rounding to double, which
// for a result of normal size gives the same bits. The other steps are the
// same instructions on the same values in the same order, so each result
// has the library's bits (the Windows tests compare the two over the
// exponents the chain uses and beyond, under every x87 setting); every other
// exponent goes to pow itself.
#include "dsp/PowerOfTen.h"

#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// The x87 control word's precision and rounding fields (bits 8 to 11), the
// only ones the results depend on.
constexpr unsigned kResultFields = 0x0f00u;

unsigned short ControlWord()
{
  unsigned short word;
  asm volatile("fnstcw %0" : "=m"(word));
  return word;
}

// log2l(10) under each setting of the two fields, worked out by the
// library's own log2l on first use; the first thread to finish one stores
// it.
struct KeptLogarithm
{
  std::atomic<bool> ready{false};
  std::atomic<bool> claimed{false};
  long double value = 0.0L;
};
KeptLogarithm keptLogarithms[16];

// The first use under a setting: the library's log2l(10) under it.
[[gnu::noinline, gnu::cold]] long double WorkOutLog2Of10(KeptLogarithm& kept)
{
  // Through a volatile, so that the compiler cannot fold the call into its
  // own correctly rounded constant: the value must be the library's under
  // this control word.
  volatile long double ten = 10.0L;
  const long double value = log2l(ten);
  if (!kept.claimed.exchange(true, std::memory_order_acq_rel))
  {
    kept.value = value;
    kept.ready.store(true, std::memory_order_release);
  }
  return value;
}

long double Log2Of10(unsigned short controlWord)
{
  KeptLogarithm& kept = keptLogarithms[(controlWord & kResultFields) >> 8];
  if (kept.ready.load(std::memory_order_acquire)) [[likely]]
    return kept.value;
  return WorkOutLog2Of10(kept);
}

// Up to 300, |t| stays below 1000, so 2^n is a double and scales a value in
// (0.5, 2) to a normal double without rounding. Whole numbers go to the
// library's integer power, 0.5 to its square root; NaN fails the first test.
bool TakesTheFastPath(double y)
{
  return std::fabs(y) < 300.0 && y != 0.5 && y != double(static_cast<long long>(y));
}

double TwoToThe(long long n)
{
  return std::bit_cast<double>(static_cast<std::uint64_t>(n + 1023) << 52);
}

// t's whole part toward zero where the estimate e (y log2(10) in double)
// lies too near a whole number to tell: e is off by at most one, and is
// corrected against t itself.
[[gnu::noinline]] long long WholePartNearABoundary(long long n, long double t)
{
  if (t >= 0.0L)
  {
    if (static_cast<long double>(n) > t) --n;
    if (static_cast<long double>(n + 1) <= t) ++n;
  }
  else
  {
    if (static_cast<long double>(n) < t) ++n;
    if (static_cast<long double>(n - 1) >= t) --n;
  }
  return n;
}

// |t - e| stays below 1000 * 2^-21 (the kept logarithm and the product each
// round to at least 24 bits; e is a few units in the last place of a double
// off y log2(10)); a margin of 1/256 is ten times that. Inside it, t has e's
// whole part toward zero: between two nonzero whole numbers, and, for a
// whole part of 0, anywhere in (-1, 1).
constexpr double kBoundaryMargin = 1.0 / 256.0;

}  // namespace

double PowerOfTen(double exponent)
{
  if (!TakesTheFastPath(exponent)) return std::pow(10.0, exponent);
  const long double t = static_cast<long double>(exponent) * Log2Of10(ControlWord());
  const double estimate = exponent * 3.321928094887362;
  long long n = static_cast<long long>(estimate);
  const double fraction = std::fabs(estimate - static_cast<double>(n));  // exact
  if (fraction > 1.0 - kBoundaryMargin || (fraction < kBoundaryMargin && n != 0)) [[unlikely]]
    n = WholePartNearABoundary(n, t);
  long double power;
  asm("f2xm1" : "=t"(power) : "0"(t - static_cast<long double>(n)));
  power = power + 1.0L;
  return static_cast<double>(power) * TwoToThe(n);
}
