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
// lies near a whole number, and the scaling by 2^n, exact in either unit,
// happens after the rounding to double, which for a result of normal size
// gives the same bits. The other steps are the same instructions on the same
// values in the same order, so each result has the library's bits (the
// Windows tests compare the two over the exponents the chain uses and
// beyond, under every x87 setting); every other exponent goes to pow itself.
// PowersOfTen, four at a time, also skips f2xm1 itself (the slowest step by
// far) wherever the rounded result is certain without it, from a two-lane
// estimate of 2^(t - n) (TwoToTheFractionPairs.h).
#include "dsp/PowerOfTen.h"

#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>

#include "dsp/StereoLanes.h"
#include "dsp/TwoToTheFractionPairs.h"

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

// The x87 steps past t for a whole part n that is t's toward zero: 2^(t - n)
// by f2xm1 plus 1, rounded to double, scaled by 2^n.
double PowerOfTwoByTheX87Unit(long double t, long long n)
{
  long double power;
  asm("f2xm1" : "=t"(power) : "0"(t - static_cast<long double>(n)));
  power = power + 1.0L;
  return static_cast<double>(power) * TwoToThe(n);
}

// Whether the SSE estimate e = y log2(10) lies too near a whole number to
// give t's whole part.
bool NearAWholeNumber(double estimate, long long n)
{
  const double offWhole = std::fabs(estimate - static_cast<double>(n));  // exact
  return offWhole > 1.0 - kBoundaryMargin || (offWhole < kBoundaryMargin && n != 0);
}

// Whether SSE arithmetic rounds to nearest, which the estimate's error bound
// takes (a host may leave another rounding in MXCSR): only then do 1 + 2^-60
// and 1 - 2^-60 both round to 1. Two additions, where reading MXCSR would
// wait for all the SSE work in flight.
bool SseRoundsToNearest()
{
  double tiny = 0x1p-60;
  asm("" : "+x"(tiny));  // added at run time, under the caller's MXCSR
  return 1.0 + tiny == 1.0 && 1.0 - tiny == 1.0;
}

// Where f2xm1 plus 1 can be told without running it: under nearest rounding
// at 64 or 53 bits, whose sum lies within kX87PowerOfTwoError of 2^(t - n),
// and with the estimate's SSE arithmetic rounding to nearest. Any other
// setting takes the x87 steps.
bool EstimatesApply(unsigned short controlWord)
{
  const unsigned fields = controlWord & kResultFields;
  return (fields == 0x0300u || fields == 0x0200u) && SseRoundsToNearest();
}

// A pair's SSE2 register, and back (plain doubles without VARNOK_SIMD).
__m128d RegisterOf(StereoLanes pair)
{
#if VARNOK_SIMD
  return pair.v;
#else
  return _mm_set_pd(pair.Right(), pair.Left());
#endif
}

StereoLanes PairOf(__m128d lanes)
{
#if VARNOK_SIMD
  return StereoLanes(lanes);
#else
  return StereoLanes::Make(_mm_cvtsd_f64(lanes), _mm_cvtsd_f64(_mm_unpackhi_pd(lanes, lanes)));
#endif
}

}  // namespace

double PowerOfTen(double exponent)
{
  if (!TakesTheFastPath(exponent)) return std::pow(10.0, exponent);
  const long double t = static_cast<long double>(exponent) * Log2Of10(ControlWord());
  const double estimate = exponent * 3.321928094887362;
  long long n = static_cast<long long>(estimate);
  if (NearAWholeNumber(estimate, n)) [[unlikely]]
    n = WholePartNearABoundary(n, t);
  return PowerOfTwoByTheX87Unit(t, n);
}

// Two pairs at once: 2^(t - n) for each from the two-lane SSE estimate (the
// fraction e - n as far as e goes, the x87 product's rest t - e, exact in the
// x87 unit, as the correction), the x87 steps only for an exponent whose
// rounded result the estimate leaves uncertain (a few in a hundred), whose
// estimate lies near a whole number, or under a setting the estimate does
// not apply to. Values stay in registers lane by lane; only the x87 unit's
// loads and stores go through memory, one double at a time.
void PowersOfTen(const StereoLanes (&exponents)[2], StereoLanes (&powers)[2])
{
  const unsigned short controlWord = ControlWord();
  const double ys[4] = {exponents[0].Left(), exponents[0].Right(), exponents[1].Left(), exponents[1].Right()};
  bool fast = EstimatesApply(controlWord);
  for (double y : ys) fast = fast && TakesTheFastPath(y);
  if (!fast) [[unlikely]]
  {
    for (int p = 0; p < 2; ++p) powers[p] = StereoLanes::Make(PowerOfTen(ys[2 * p]), PowerOfTen(ys[2 * p + 1]));
    return;
  }
  const long double log2Of10 = Log2Of10(controlWord);
  const __m128d margin = _mm_set1_pd(kBoundaryMargin), nearOne = _mm_set1_pd(1.0 - kBoundaryMargin);
  for (int p = 0; p < 2; ++p)
  {
    const __m128d y = RegisterOf(exponents[p]);
    const __m128d estimate = _mm_mul_pd(y, _mm_set1_pd(3.321928094887362));
    // |e| < 1000: the whole parts toward zero fit 32 bits.
    const __m128i whole = _mm_cvttpd_epi32(estimate);
    const __m128d n = _mm_cvtepi32_pd(whole);
    const double e[2] = {_mm_cvtsd_f64(estimate), _mm_cvtsd_f64(_mm_unpackhi_pd(estimate, estimate))};
    const long double t[2] = {static_cast<long double>(ys[2 * p]) * log2Of10,
                              static_cast<long double>(ys[2 * p + 1]) * log2Of10};
    const double rest0 = static_cast<double>(t[0] - static_cast<long double>(e[0]));
    const double rest1 = static_cast<double>(t[1] - static_cast<long double>(e[1]));
    const DoublePairs power = TwoToTheFractions(estimate, n, _mm_set_pd(rest1, rest0));
    // NearAWholeNumber on both lanes.
    const __m128d offWhole = _mm_andnot_pd(_mm_set1_pd(-0.0), _mm_sub_pd(estimate, n));
    const __m128d nearWhole =
        _mm_or_pd(_mm_cmpgt_pd(offWhole, nearOne),
                  _mm_andnot_pd(_mm_cmpeq_pd(n, _mm_setzero_pd()), _mm_cmplt_pd(offWhole, margin)));
    const int nearWholeLanes = _mm_movemask_pd(nearWhole);
    const int certain = RoundToHighsWithin(power, kRadiusOfTheX87Sum) & ~nearWholeLanes;
    // 2^n from n's bits: (n + 1023) << 52 in each 64-bit lane.
    const __m128i wide = _mm_unpacklo_epi32(whole, _mm_srai_epi32(whole, 31));
    const __m128d scale = _mm_castsi128_pd(_mm_slli_epi64(_mm_add_epi64(wide, _mm_set1_epi64x(1023)), 52));
    powers[p] = PairOf(_mm_mul_pd(power.high, scale));
    if (certain != 3) [[unlikely]]
    {
      double lanes[2] = {powers[p].Left(), powers[p].Right()};
      for (int j = 0; j < 2; ++j)
        if (!(certain & (1 << j)))
        {
          long long wholePart = _mm_cvtsi128_si32(j == 0 ? whole : _mm_shuffle_epi32(whole, 1));
          if (nearWholeLanes & (1 << j)) wholePart = WholePartNearABoundary(wholePart, t[j]);
          lanes[j] = PowerOfTwoByTheX87Unit(t[j], wholePart);
        }
      powers[p] = StereoLanes::Make(lanes[0], lanes[1]);
    }
  }
}
