// Sets or clears flush-to-zero and denormals-are-zero (the MXCSR bits FTZ and
// DAZ) for the extent of a scope, and puts back the caller's whole MXCSR at
// its end, so that a host's own setting survives the call. Arithmetic on
// subnormal numbers is slow on x86; the signal path's offset keeps its
// results from depending on them, which the chain's comparison with the
// reference loop (run with them kept) checks bit for bit. On other CPUs the
// scope does nothing.
#pragma once

#if defined(__SSE2__) || defined(_M_X64)
#include <xmmintrin.h>
#define VARNOK_HAS_MXCSR 1
#else
#define VARNOK_HAS_MXCSR 0
#endif

class DenormalModeScope
{
public:
  enum EMode
  {
    kFlushToZero,   // subnormal inputs read as 0, subnormal results become 0
    kKeepSubnormal  // IEEE gradual underflow
  };

  static constexpr unsigned kFlushBits = 0x8040;  // FTZ (bit 15) | DAZ (bit 6)

  explicit DenormalModeScope(EMode mode = kFlushToZero)
  {
#if VARNOK_HAS_MXCSR
    mSaved = _mm_getcsr();
    _mm_setcsr(mode == kFlushToZero ? mSaved | kFlushBits : mSaved & ~kFlushBits);
#else
    (void)mode;
#endif
  }
  ~DenormalModeScope()
  {
#if VARNOK_HAS_MXCSR
    _mm_setcsr(mSaved);
#endif
  }
  DenormalModeScope(const DenormalModeScope&) = delete;
  DenormalModeScope& operator=(const DenormalModeScope&) = delete;

private:
  unsigned mSaved = 0;
};
