// The order in which the lane cascades run a block of host samples through
// the 16x cascade: a wavefront, in which step t runs each stage on the host
// sample its lag puts it at. Up-sampler s (x2, x4, x8, x16) runs s behind the
// step, the function kShaperLag behind, and the down-samplers in the
// mirrored order after it, x2 last. Each filter still sees its values in time
// order and the function is pure, so the numbers are those of one sample after
// the other; but no part of a step waits on another, so the stages' chains of
// dependent operations overlap. Within a step the stages run from the last to
// the first, each reading what the stage before it wrote in the previous step.
#pragma once

#include "dsp/halfband/CascadeStages.h"

namespace halfband {

struct Cascade16xWavefront
{
  // Constants only, no functions: the lane cascades built for wider
  // instruction sets read them too, and must not share code with the rest
  // of the program.
  static constexpr int kStages = kCascadeStages;
  static constexpr int kShaperLag = kStages;
  // A block of n host samples takes n + kLastLag steps.
  static constexpr int kLastLag = kShaperLag + kStages;
  // Per stage (x2, x4, x8, x16).
  static constexpr int kUpLag[kStages] = {0, 1, 2, 3};
  static constexpr int kDownLag[kStages] = {kLastLag, kLastLag - 1, kLastLag - 2, kLastLag - 3};
};

}  // namespace halfband
