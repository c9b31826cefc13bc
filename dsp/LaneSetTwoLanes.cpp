// The two-lane set: both channels as the two lanes of StereoLanes, in
// whatever form the build gives it (SSE2, NEON, or plain doubles). The baseline of
// the build, so it runs wherever the program does; its entry points are the
// lane blocks themselves.
#include "dsp/LaneSetTable.h"
#include "dsp/StereoFilterBank.h"
#include "dsp/StereoShaper.h"
#include "dsp/halfband/StereoCascade.h"

namespace {

void RunFilterBank(VARNOK_COEFFS& left, VARNOK_COEFFS& right, const StereoLanes* x, StereoLanes* out, int n,
                   const StereoFilterBank::Coefs* const* coefs, const StereoLanes* gainTargets)
{
  StereoFilterBank bank;
  bank.Load(left, right);
  bank.ProcessRun(x, out, n, coefs, gainTargets);
  bank.Store(left, right);
}

void RunHeldFilterBank(VARNOK_COEFFS& left, VARNOK_COEFFS& right, const StereoLanes* x, StereoLanes* out, int n,
                       const StereoFilterBank::Coefs& coefs, const StereoLanes& gainTarget)
{
  StereoFilterBank bank;
  bank.Load(left, right);
  bank.ProcessHeldRun(x, out, n, coefs, gainTarget);
  bank.Store(left, right);
}

void ShapeFrames(const StereoLanes* in, StereoLanes* out, int n)
{
  for (int i = 0; i < n; ++i) out[i] = ShapeLanes(in[i]);
}

void RunShapedCascade16x(const halfband::Cascade16xFilters& left, const halfband::Cascade16xFilters& right,
                         const StereoLanes* in, StereoLanes* out, int n)
{
  halfband::StereoCascade16x::Run(left, right, in, out, n, ShapeLanesFn{});
}

bool RunsEverywhere()
{
  return true;
}

}  // namespace

constinit const LaneSetTable kTwoLaneTable = {LaneSet::kTwoLanes,
                                              StereoLanes::kInstructionSet,
                                              RunsEverywhere,
                                              nullptr,
                                              {RunFilterBank, RunHeldFilterBank, ShapeFrames, RunShapedCascade16x}};
