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

namespace halfband {

struct Cascade16xWavefront
{
  static constexpr int kStages = 4;
  static constexpr int kShaperLag = kStages;
  static constexpr int kLastLag = kShaperLag + kStages;
  // Steps a block of n host samples takes.
  static constexpr int Steps(int n) { return n + kLastLag; }
  static constexpr int UpLag(int stage) { return stage; }
  static constexpr int DownLag(int stage) { return kLastLag - stage; }
};

}  // namespace halfband
