// The scope sets or clears flush-to-zero and denormals-are-zero, and puts
// back the caller's whole MXCSR (rounding, masks, flags) at its end.
#include <gtest/gtest.h>

#include <limits>

#include "util/denormalmode.h"

#if VARNOK_HAS_MXCSR
namespace {

constexpr unsigned kDefault = 0x1f80;                                  // all exceptions masked, round to nearest
constexpr unsigned kHostFlushes = kDefault | 0x8040;                   // a host that already flushes
constexpr unsigned kHostRoundsDownWithFlags = 0x1f80 | 0x2000 | 0x21;  // round down; inexact and invalid raised

struct Case
{
  const char* name;
  unsigned host;
  DenormalModeScope::EMode mode;
  bool flushes;
};

// A subnormal operand times one: zero when DAZ is on, itself otherwise.
double TimesOne(double x)
{
  volatile double one = 1.0;
  return x * one;
}

TEST(DenormalModeScope, SetsTheModeAndRestoresTheHostsMXCSR)
{
  const unsigned original = _mm_getcsr();
  const Case cases[] = {
      {"default host, flush", kDefault, DenormalModeScope::kFlushToZero, true},
      {"flushing host, flush", kHostFlushes, DenormalModeScope::kFlushToZero, true},
      {"host rounding down with raised flags, flush", kHostRoundsDownWithFlags, DenormalModeScope::kFlushToZero, true},
      {"flushing host, keep", kHostFlushes, DenormalModeScope::kKeepSubnormal, false},
      {"default host, keep", kDefault, DenormalModeScope::kKeepSubnormal, false},
  };
  const double tiny = std::numeric_limits<double>::denorm_min() * 3.0;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    _mm_setcsr(c.host);
    unsigned inside = 0;
    double product = 0.0;
    {
      const DenormalModeScope scope(c.mode);
      inside = _mm_getcsr();
      product = TimesOne(tiny);
    }
    const unsigned after = _mm_getcsr();
    _mm_setcsr(original);
    EXPECT_EQ(inside & DenormalModeScope::kFlushBits, c.flushes ? DenormalModeScope::kFlushBits : 0u);
    EXPECT_EQ(inside & 0x7fbfu & ~0x3fu, c.host & 0x7fbfu & ~0x3fu) << "rounding and masks untouched";
    EXPECT_EQ(product, c.flushes ? 0.0 : tiny);
    EXPECT_EQ(after, c.host) << "the host's MXCSR, flags included";
  }
}

}  // namespace
#endif
