// Built with AVX-512: Shape on OctLanes, frames i to i + 3 in lane pairs 0 to
// 3; a last run of fewer than four frames is padded with copies of its first.
#include "dsp/ShaperAvx512.h"

#include "dsp/OctLanes.h"
#include "dsp/tapecolor_table.h"

void ShapeFramesAvx512(const StereoLanes* in, StereoLanes* out, int n)
{
  using avx512::OctLanes;
  int i = 0;
  for (; i + 3 < n; i += 4)
  {
    const OctLanes shaped = Shape(OctLanes(_mm512_loadu_pd(reinterpret_cast<const double*>(in + i))));
    _mm512_storeu_pd(reinterpret_cast<double*>(out + i), shaped.v);
  }
  if (i == n) return;
  alignas(64) StereoLanes frames[4];
  for (int k = 0; k < 4; ++k) frames[k] = in[i + (i + k < n ? k : 0)];
  const OctLanes shaped = Shape(OctLanes(_mm512_load_pd(reinterpret_cast<const double*>(frames))));
  _mm512_store_pd(reinterpret_cast<double*>(frames), shaped.v);
  for (int k = 0; i + k < n; ++k) out[i + k] = frames[k];
}
