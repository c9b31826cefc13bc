// Built with AVX2: Shape on QuadLanes, frames i and i + 1 in the low and the
// high pair.
#include "dsp/ShaperAvx2.h"

#include "dsp/QuadLanes.h"
#include "dsp/tapecolor_table.h"

void ShapeFramesAvx2(const StereoLanes* in, StereoLanes* out, int n)
{
  using avx2::QuadLanes;
  int i = 0;
  for (; i + 1 < n; i += 2)
  {
    const QuadLanes shaped = Shape(QuadLanes::FromPairs(in[i].v, in[i + 1].v));
    out[i].v = shaped.LowPair();
    out[i + 1].v = shaped.HighPair();
  }
  if (i < n) out[i].v = Shape(QuadLanes::BothPairs(in[i].v)).LowPair();
}
