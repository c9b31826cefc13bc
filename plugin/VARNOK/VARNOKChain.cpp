#include "plugin/VARNOK/VARNOKChain.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "dsp/PowerOfTen.h"
#include "dsp/halfband/Cascade16xFilters.h"
#include "dsp/halfband/StereoCascade.h"
#include "dsp/tapecolor_table.h"

namespace {

constexpr double kOffset = 1e-10;
// -10^(17/20): +17 dB make-up, inverted to cancel the shaper's inversion.
constexpr double kMakeUp = -7.079457843841379;
constexpr double kTwoPi = 6.283185307179586;

std::uint64_t Bits(double v)
{
  std::uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// A NaN or infinite sample from the host enters the chain as 0, so one bad
// sample cannot leave the filters' states non-finite. A finite sample is
// taken bit for bit (NaN fails the comparison): both channels without a
// branch.
StereoLanes FiniteOrZero(double left, double right)
{
  const StereoLanes x = StereoLanes::Make(left, right);
  return SelectGreaterEqual(StereoLanes::Splat(std::numeric_limits<double>::max()), Abs(x), x, StereoLanes::Splat(0.0));
}

// Whether an advance would move s: at rest, an advance gives back its own
// bit pattern, and so does every later one.
bool Moves(const OnePoleSmoother& s, double target)
{
  return Bits(s.state * s.feedback + target * s.inputWeight) != Bits(s.state);
}

template <int perFrame>
void FillResting(double state, int n, double* const (&runs)[perFrame])
{
  for (double* run : runs)
    if (run)
      for (int i = 0; i < n; ++i) run[i] = state;
}

}  // namespace

// One smoother's advances over a piece, on a local copy of its state (the
// caller stores it back), so that the three smoothers' advances in one loop
// overlap instead of each waiting on a store.
struct VARNOKChain::SmootherRun
{
  const OnePoleSmoother& s;
  bool moves;  // never for an inactive smoother (the Output smoother while Bypass is not 1)
  double state;
  double weightedTarget;  // target * inputWeight, the same product every advance

  SmootherRun(const OnePoleSmoother& smoother, double target, bool active)
    : s(smoother),
      moves(active && Moves(smoother, target)),
      state(smoother.state),
      weightedTarget(target * smoother.inputWeight)
  {}

  // Advance: state * feedback + target * inputWeight.
  double Advance()
  {
    state = state * s.feedback + weightedTarget;
    return state;
  }
};

// The oversamplers' buffers are sized for single samples: the lane cascades
// use the objects' filters alone, and Process (one host sample at a time, at
// most 16 entries of each buffer) runs only where no cascade applies.
VARNOKChain::VARNOKChain(LaneSet laneSet)
  : lanes(LaneSetRuns(laneSet) ? laneSet : BestLaneSet()),
    forms(LaneFormsOf(lanes)),
    overSamplerLeft(new (std::nothrow) OverSamplerD(OverSamplerD::kFactor1x, false, 1)),
    overSamplerRight(new (std::nothrow) OverSamplerD(OverSamplerD::kFactor1x, false, 1))
{}

VARNOKChain::~VARNOKChain()
{
  delete overSamplerRight;
  delete overSamplerLeft;
}

void VARNOKChain::Prepare(double sampleRate)
{
  if (prepared && Bits(sampleRate) == preparedRate) return;
  prepared = true;
  preparedRate = Bits(sampleRate);

  // A 1 Hz one-pole per advance.
  const double feedback = std::exp((1.0 / sampleRate) * -kTwoPi);
  const double inputWeight = 1.0 - feedback;
  for (OnePoleSmoother* s : {&boostSmoother, &frequencySmoother, &outputSmoother})
  {
    s->feedback = feedback;
    s->inputWeight = inputWeight;
  }
  bankLeft.Calc(sampleRate);
  bankRight.Calc(sampleRate);
  // The corner coefficients depend on the rate too.
  cornerCoefs.Forget();
}

inline double VARNOKChain::DriveExponent(double boost)
{
  return (boost / 10.0) / 20.0;
}

inline double VARNOKChain::DriveGain(double boost)
{
  return driveGain.Get({boost}, [boost] { return PowerOfTen(DriveExponent(boost)); });
}

// While Boost moves, a frame's four boosts differ from each other and from
// the frame before's, so none is kept and the four powers are taken
// together; after the piece, the kept results end as the one-at-a-time
// look-ups would leave them: with the last frame's second-channel drive and
// gain target.
inline void VARNOKChain::KeepMovingBoostGains(double driveBoost1, double bankBoost1, const StereoLanes (&powers)[2])
{
  driveGain.KeepFor({driveBoost1});
  driveGain.Stored() = powers[0].Right();
  gainTarget.KeepFor({bankBoost1});
  gainTarget.Stored() = powers[1].Right();
}

// Frame i's corner coefficients for the filter banks. A frame
// whose smoothed frequencies have the bit patterns of the frame before shares
// its coefficients; new ones are computed straight into the piece's list
// (stored sets so far, current the last), and the last of them is kept for
// the next piece (after the piece's loop).
inline void VARNOKChain::PrepareBankFrame(int i, int& stored, const StereoFilterBank::Coefs*& current)
{
  const double frequencies[2] = {bankFrequency[0][i], bankFrequency[1][i]};
  if (!cornerCoefs.Holds(frequencies))
  {
    pieceCoefs[stored] = StereoFilterBank::CornerCoefs(bankLeft, bankRight, frequencies[0], frequencies[1]);
    current = &pieceCoefs[stored++];
    cornerCoefs.KeepFor(frequencies);
  }
  else if (!current)
  {
    pieceCoefs[stored] = cornerCoefs.Stored();
    current = &pieceCoefs[stored++];
  }
  bankCoefs[i] = current;
}

inline double VARNOKChain::GainTarget(double boost)
{
  return gainTarget.Get({boost}, [boost] { return VARNOK_COEFFS::GainTarget(boost); });
}

void VARNOKChain::Process(const double* const* inputs, double* const* outputs, int nFrames, const Targets& targets,
                          int oversampling, int bypass)
{
  if (nFrames < 1 || !IsReady()) return;

  // A flip of the mode clears the cascade before the block's first sample.
  const bool oversampled = oversampling == 1;
  const OverSamplerD::EFactor factor = oversampled ? OverSamplerD::kFactor16x : OverSamplerD::kFactor1x;
  overSamplerLeft->SetFactor(factor);
  overSamplerRight->SetFactor(factor);

  for (int offset = 0; offset < nFrames; offset += kPiece)
  {
    const int n = nFrames - offset < kPiece ? nFrames - offset : kPiece;
    ProcessPiece(inputs, outputs, offset, n, targets, oversampled, bypass);
  }

  // A finite sample near the largest double can still overflow inside the
  // 16x cascade; a cascade left non-finite would stay silent for good.
  // At 1x the cascades do not run (and a flip to 1x clears them).
  if (oversampled)
  {
    overSamplerLeft->ClearNonFiniteState();
    overSamplerRight->ClearNonFiniteState();
  }
}

// The stages over a piece, each over all its frames before the next: the
// frames' inputs, drives and the banks' coefficients (held for the piece
// while Boost and Frequency rest, else per frame), the shaper, the banks,
// the output.
void VARNOKChain::ProcessPiece(const double* const* inputs, double* const* outputs, int offset, int n,
                               const Targets& targets, bool oversampled, int bypass)
{
  // Read every input sample before writing any output: the host may process
  // in place.
  const double* inLeft = inputs[0] + offset;
  const double* inRight = inputs[1] + offset;
  SmootherRun boost(boostSmoother, targets.boost, true);
  SmootherRun frequency(frequencySmoother, targets.frequency, true);
  SmootherRun output(outputSmoother, targets.outputGain, bypass == 1);
  const bool held = !boost.moves && !frequency.moves;
  if (held)
    RunHeldFrames(inLeft, inRight, n, output, bypass);
  else
    RunMovingFrames(inLeft, inRight, n, boost, frequency, output, oversampled);
  boostSmoother.state = boost.state;
  frequencySmoother.state = frequency.state;
  outputSmoother.state = output.state;

  Shape(n, oversampled);

  if (held)
    forms.heldFilterBank(bankLeft, bankRight, shaped, bankOut, n, *heldCoefs, heldGainTarget);
  else
    forms.filterBank(bankLeft, bankRight, shaped, bankOut, n, bankCoefs, bankGainTargets);

  double* left = outputs[0] + offset;
  double* right = outputs[1] + offset;
  if (bypass == 1 && output.moves)
    WriteProcessed(left, right, n, [this](int i) { return StereoLanes::Make(outputGain[0][i], outputGain[1][i]); });
  else if (bypass == 1)
  {
    const StereoLanes gain = StereoLanes::Splat(outputSmoother.state);
    WriteProcessed(left, right, n, [gain](int) { return gain; });
  }
  else if (bypass == 0)
    WriteBypassed(left, right, n);
}

// Bypass 1: the banks' output, offset removed, under the inverting make-up
// and frame i's output gains, gainAt(i).
template <class GainAt>
void VARNOKChain::WriteProcessed(double* left, double* right, int n, GainAt gainAt) const
{
  const StereoLanes offsetLanes = StereoLanes::Splat(kOffset);
  const StereoLanes makeUp = StereoLanes::Splat(kMakeUp);
  for (int i = 0; i < n; ++i)
  {
    const StereoLanes out = gainAt(i) * ((bankOut[i] - offsetLanes) * makeUp);
    left[i] = out.Left();
    right[i] = out.Right();
  }
}

// Bypass 0: the guarded input minus the offset.
void VARNOKChain::WriteBypassed(double* left, double* right, int n) const
{
  const StereoLanes offsetLanes = StereoLanes::Splat(kOffset);
  for (int i = 0; i < n; ++i)
  {
    const StereoLanes out = input[i] - offsetLanes;
    left[i] = out.Left();
    right[i] = out.Right();
  }
}

// The frames while Boost and Frequency rest: each consumer sees the
// smoother's state on every frame, so the drive gain and the banks'
// coefficients and gain target are the same for the whole piece, and each is
// looked up once (the kept results end as the per-frame look-ups leave
// them). An Output that moves meanwhile (a ride) advances here, as in the
// moving frames' loop.
void VARNOKChain::RunHeldFrames(const double* inLeft, const double* inRight, int n, SmootherRun& output, int bypass)
{
  const StereoLanes offsetLanes = StereoLanes::Splat(kOffset);
  const StereoLanes drive = StereoLanes::Splat(DriveGain(boostSmoother.state));
  auto advanceOutput = [this, &output](int i) {
    if (!output.moves) return;
    outputGain[0][i] = output.Advance();
    outputGain[1][i] = output.Advance();
  };
  if (bypass == 0)
    for (int i = 0; i < n; ++i)
    {
      input[i] = FiniteOrZero(inLeft[i], inRight[i]);
      driven[i] = drive * (input[i] + offsetLanes);
    }
  else
    for (int i = 0; i < n; ++i)
    {
      advanceOutput(i);
      driven[i] = drive * (FiniteOrZero(inLeft[i], inRight[i]) + offsetLanes);
    }

  const double frequency = frequencySmoother.state;
  const double frequencies[2] = {frequency, frequency};
  heldCoefs = &cornerCoefs.Get(frequencies, [this, frequency] {
    return StereoFilterBank::CornerCoefs(bankLeft, bankRight, frequency, frequency);
  });
  heldGainTarget = StereoLanes::Splat(GainTarget(boostSmoother.state));
}

// A piece over which a smoother moves, frame by frame: the guarded inputs,
// the values each consumer sees, the drive, and the banks' coefficients and
// gain targets. In one loop, so that the smoothers' advances (each waits on
// the one before) overlap the pow and tan calls of the frames around them.
// Boost: direct drives 0 and 1, oversampled drives 0 and 1, bank boosts 0 and
// 1; the mode's pair of drives is used, the other pair only advances. A
// moving Boost's values go straight from the advances to the powers, one
// frame ahead: frame i + 1's advances come before frame i's powers, so that
// they run while the powers do. Frequency: banks 0 and 1. Output (while it
// runs): outputs 0 and 1. A resting smoother's values are its state: a
// resting Boost's drive and gain target hold for the piece.
void VARNOKChain::RunMovingFrames(const double* inLeft, const double* inRight, int n, SmootherRun& boost,
                                  SmootherRun& frequency, SmootherRun& output, bool oversampled)
{
  double* const frequencyRuns[2] = {bankFrequency[0], bankFrequency[1]};
  double* const outputRunsTo[2] = {outputGain[0], outputGain[1]};
  if (!frequency.moves) FillResting(frequency.state, n, frequencyRuns);
  const StereoLanes restingDrive = StereoLanes::Splat(boost.moves ? 0.0 : DriveGain(boost.state));
  const StereoLanes restingGainTarget = StereoLanes::Splat(boost.moves ? 0.0 : GainTarget(boost.state));

  // A moving Boost's frame: the exponents of its drives and gain targets,
  // and the second channel's boosts (for the kept results).
  struct BoostFrame
  {
    StereoLanes exponents[2];
    double drive1, bank1;
  };
  auto advanceBoost = [&boost, oversampled] {
    const double direct0 = boost.Advance(), direct1 = boost.Advance();
    const double oversampled0 = boost.Advance(), oversampled1 = boost.Advance();
    const double bank0 = boost.Advance(), bank1 = boost.Advance();
    const double drive0 = oversampled ? oversampled0 : direct0, drive1 = oversampled ? oversampled1 : direct1;
    return BoostFrame{
        {StereoLanes::Make(DriveExponent(drive0), DriveExponent(drive1)),
         StereoLanes::Make(VARNOK_COEFFS::GainTargetExponent(bank0), VARNOK_COEFFS::GainTargetExponent(bank1))},
        drive1,
        bank1};
  };
  BoostFrame nextBoost{}, frame{};
  if (boost.moves && n > 0) nextBoost = advanceBoost();
  StereoLanes powers[2];

  const StereoLanes offsetLanes = StereoLanes::Splat(kOffset);
  int stored = 0;
  const StereoFilterBank::Coefs* current = nullptr;
  for (int i = 0; i < n; ++i)
  {
    StereoLanes drive = restingDrive;
    bankGainTargets[i] = restingGainTarget;
    if (boost.moves)
    {
      frame = nextBoost;
      if (i + 1 < n) nextBoost = advanceBoost();
      PowersOfTen(frame.exponents, powers);
      drive = powers[0];
      bankGainTargets[i] = powers[1];
    }
    if (frequency.moves)
      for (int k = 0; k < 2; ++k) frequencyRuns[k][i] = frequency.Advance();
    if (output.moves)
      for (int k = 0; k < 2; ++k) outputRunsTo[k][i] = output.Advance();

    input[i] = FiniteOrZero(inLeft[i], inRight[i]);
    driven[i] = drive * (input[i] + offsetLanes);
    PrepareBankFrame(i, stored, current);
  }
  if (current) cornerCoefs.Stored() = *current;
  if (boost.moves && n > 0) KeepMovingBoostGains(frame.drive1, frame.bank1, powers);
}

// The tape-colour shaper on the driven samples: directly, or at 16x through
// both channels' cascades.
void VARNOKChain::Shape(int n, bool oversampled)
{
  if (!oversampled) return forms.shapeFrames(driven, shaped, n);
  if (halfband::StereoCascade16x::Applies(*overSamplerLeft, *overSamplerRight))
    return forms.shapedCascade16x(halfband::Cascade16xFilters::Of(*overSamplerLeft),
                                  halfband::Cascade16xFilters::Of(*overSamplerRight),
                                  driven,
                                  shaped,
                                  n);
  // Without a cascade (its buffers could not be had) each object shapes on
  // its own, as its Process defines.
  for (int i = 0; i < n; ++i)
    shaped[i] = StereoLanes::Make(overSamplerLeft->Process(driven[i].Left(), ShapeSampleFn{}),
                                  overSamplerRight->Process(driven[i].Right(), ShapeSampleFn{}));
}
