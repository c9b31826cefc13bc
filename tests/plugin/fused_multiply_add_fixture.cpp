// A library whose one function, named like the AVX2 entry points, holds a
// fused multiply-add (by its intrinsic, so at every optimisation level): the
// modules' instruction-set check must refuse it.
#include <immintrin.h>

double MultiplyAddAvx2(double a, double b, double c)
{
  return _mm_cvtsd_f64(_mm_fmadd_sd(_mm_set_sd(a), _mm_set_sd(b), _mm_set_sd(c)));
}
