#include "plugin/VARNOK/VARNOKChain.h"

#include <cmath>
#include <cstring>
#include <new>

#include "dsp/tapecolor_table.h"

namespace
{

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
// sample cannot leave the filters' states non-finite.
double FiniteOrZero(double sample) { return std::isfinite(sample) ? sample : 0.0; }

// Advances s `perFrame` times per frame for n frames; the advance with index
// k within a frame (0-based) writes its value to runs[k][i] when runs[k] is
// not null. A smoother at rest (an advance gives back its own bit pattern)
// stays there, so its values are filled in without the arithmetic.
template <int perFrame>
void RunSmoother(OnePoleSmoother& s, double target, int n, double* const (&runs)[perFrame])
{
  const double rest = s.state;
  if (Bits(rest * s.feedback + target * s.inputWeight) == Bits(rest))
  {
    for (double* run : runs)
      if (run)
        for (int i = 0; i < n; ++i) run[i] = rest;
    return;
  }
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < perFrame; ++k)
    {
      const double v = s.Advance(target);
      if (runs[k]) runs[k][i] = v;
    }
}

} // namespace

VARNOKChain::VARNOKChain()
  : overSamplerLeft(new (std::nothrow) OverSamplerD(OverSamplerD::kFactor1x, true, 1))
  , overSamplerRight(new (std::nothrow) OverSamplerD(OverSamplerD::kFactor1x, true, 1))
{
}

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
  cornerCoefs.valid = false;
}

double VARNOKChain::DriveGain(double boost)
{
  const std::uint64_t key = Bits(boost);
  if (!driveGain.valid || driveGain.key != key)
  {
    driveGain.value = std::pow(10.0, (boost / 10.0) / 20.0);
    driveGain.key = key;
    driveGain.valid = true;
  }
  return driveGain.value;
}

const VARNOK_COEFFS::ChainCoefs& VARNOKChain::CornerCoefs(const VARNOK_COEFFS& bank, double frequency)
{
  const std::uint64_t key = Bits(frequency);
  if (!cornerCoefs.valid || cornerCoefs.key != key)
  {
    cornerCoefs.value = bank.CornerCoefs(frequency);
    cornerCoefs.key = key;
    cornerCoefs.valid = true;
  }
  return cornerCoefs.value;
}

double VARNOKChain::GainTarget(double boost)
{
  const std::uint64_t key = Bits(boost);
  if (!gainTarget.valid || gainTarget.key != key)
  {
    gainTarget.value = VARNOK_COEFFS::GainTarget(boost);
    gainTarget.key = key;
    gainTarget.valid = true;
  }
  return gainTarget.value;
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
  overSamplerLeft->ClearNonFiniteState();
  overSamplerRight->ClearNonFiniteState();
}

void VARNOKChain::ProcessPiece(const double* const* inputs, double* const* outputs, int offset, int n,
                               const Targets& targets, bool oversampled, int bypass)
{
  // Read every input sample before writing any output: the host may process
  // in place.
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < n; ++i) input[c][i] = FiniteOrZero(inputs[c][offset + i]);

  // Boost: direct drives 0 and 1, oversampled drives 0 and 1, bank boosts 0
  // and 1. The mode's pair of drives is kept; the other pair only advances.
  {
    double* const runs[6] = {oversampled ? nullptr : driveBoost[0], oversampled ? nullptr : driveBoost[1],
                             oversampled ? driveBoost[0] : nullptr, oversampled ? driveBoost[1] : nullptr,
                             bankBoost[0], bankBoost[1]};
    RunSmoother<6>(boostSmoother, targets.boost, n, runs);
  }
  {
    double* const runs[2] = {bankFrequency[0], bankFrequency[1]};
    RunSmoother<2>(frequencySmoother, targets.frequency, n, runs);
  }
  if (bypass == 1)
  {
    double* const runs[2] = {outputGain[0], outputGain[1]};
    RunSmoother<2>(outputSmoother, targets.outputGain, n, runs);
  }

  VARNOK_COEFFS* banks[2] = {&bankLeft, &bankRight};
  OverSamplerD* overSamplers[2] = {overSamplerLeft, overSamplerRight};
  for (int c = 0; c < 2; ++c)
  {
    for (int i = 0; i < n; ++i) driven[i] = DriveGain(driveBoost[c][i]) * (input[c][i] + kOffset);

    if (oversampled)
      overSamplers[c]->ProcessBlock(driven, shaped, n, ShapeSampleFn{});
    else
      for (int i = 0; i < n; ++i) shaped[i] = ShapeSample(driven[i]);

    VARNOK_COEFFS& bank = *banks[c];
    for (int i = 0; i < n; ++i)
      bankOut[c][i] = bank.ProcessWith(shaped[i], CornerCoefs(bank, bankFrequency[c][i]), GainTarget(bankBoost[c][i]));
  }

  for (int c = 0; c < 2; ++c)
  {
    double* out = outputs[c] + offset;
    if (bypass == 1)
      for (int i = 0; i < n; ++i) out[i] = outputGain[c][i] * ((bankOut[c][i] - kOffset) * kMakeUp);
    else if (bypass == 0)
      for (int i = 0; i < n; ++i) out[i] = input[c][i] - kOffset;
  }
}
