/*
 * Runs the channel chain frame by frame: input plus a tiny offset, drive, shaper, the channel's
 * bank, make-up and output gain. Both channels share the three smoothers, so the order of Advance
 * calls is part of the result: in each frame boostSmoother moves six times, frequencySmoother
 * twice and outputSmoother at most twice. Direct and oversampled shaping both run on every frame,
 * and the oversampling parameter picks which one reaches the bank.
 */
#include "tests/oracle/ReferenceVARNOK.h"

#include <cmath>
#include <new>

#include "tests/oracle/ReferenceShaper.h"
#include "util/denormalmode.h"

namespace {

constexpr double kOffset = 1e-10;
// Negative because ReferenceShapeSample answers a positive input with a value at or below zero.
constexpr double kMakeUp = -7.079457843841379;
constexpr double kTwoPi = 6.283185307179586;

// Takes tenths of a decibel: 60 gives 10^(6/20), about 1.995.
inline double DriveGain(double boost)
{
  return std::pow(10.0, (boost / 10.0) / 20.0);
}

inline double FiniteOrZero(double sample)
{
  return std::isfinite(sample) ? sample : 0.0;
}

}  // namespace

ReferenceVARNOK::ReferenceVARNOK()
  : VARNOK(IEffectInstanceInfo()),
    overSamplerLeft(new (std::nothrow) OverSamplerD(OverSamplerD::kFactor1x, true, 1)),
    overSamplerRight(new (std::nothrow) OverSamplerD(OverSamplerD::kFactor1x, true, 1))
{}

ReferenceVARNOK::~ReferenceVARNOK()
{
  delete overSamplerRight;
  delete overSamplerLeft;
}

void ReferenceVARNOK::ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames)
{
  // The process call sets flush-to-zero; the reference keeps IEEE gradual
  // underflow, so that the comparison shows the chain's output does not
  // depend on the mode.
  const DenormalModeScope keepSubnormals(DenormalModeScope::kKeepSubnormal);
  // At 48000 Hz feedback is about 0.999869 and inputWeight 0.000131. Both are set before the early
  // return, so an empty block updates them too.
  const double feedback = std::exp((1.0 / GetSampleRate()) * -kTwoPi);
  const double inputWeight = 1.0 - feedback;
  for (OnePoleSmoother* s : {&boostSmoother, &frequencySmoother, &outputSmoother})
  {
    s->feedback = feedback;
    s->inputWeight = inputWeight;
  }
  if (nFrames < 1 || !overSamplerLeft || !overSamplerRight) return;

  const IParam* oversampling = GetParam(kOversampling);
  const IParam* bypass = GetParam(kBypass);
  const double sampleRate = GetSampleRate();
  const double targetBoost = TargetBoost();
  const double targetFrequency = TargetFrequency();
  const double targetOutputGain = TargetOutputGain();
  ReferenceShapeSampleFn shape{};
  const double* in[2] = {inputs[0], inputs[1]};
  double* out[2] = {outputs[0], outputs[1]};
  VARNOK_COEFFS* banks[2] = {&bankLeft, &bankRight};

  for (int i = 0; i < nFrames; ++i)
  {
    int m = static_cast<int>(oversampling->Value());
    const OverSamplerD::EFactor factor = m == 1 ? OverSamplerD::kFactor16x : OverSamplerD::kFactor1x;
    overSamplerLeft->SetFactor(factor);
    overSamplerRight->SetFactor(factor);

    bankLeft.Calc(sampleRate);
    bankRight.Calc(sampleRate);

    const double sample[2] = {FiniteOrZero(in[0][i]), FiniteOrZero(in[1][i])};
    for (int c = 0; c < 2; ++c)
    {
      const double x = sample[c] + kOffset;
      // Advancing inside the loop gives the second channel a later boost than the first; sharing
      // one advance would change the bits.
      boostSmoother.Advance(targetBoost);
      directShaped[c] = ReferenceShapeSample(DriveGain(boostSmoother.state) * x);
    }
    boostSmoother.Advance(targetBoost);
    overShaped[0] = overSamplerLeft->Process(DriveGain(boostSmoother.state) * (sample[0] + kOffset), shape);
    boostSmoother.Advance(targetBoost);
    overShaped[1] = overSamplerRight->Process(DriveGain(boostSmoother.state) * (sample[1] + kOffset), shape);

    for (int c = 0; c < 2; ++c)
    {
      m = static_cast<int>(oversampling->Value());
      const double shaped = m == 1 ? overShaped[c] : directShaped[c];
      frequencySmoother.Advance(targetFrequency);
      boostSmoother.Advance(targetBoost);
      bankOut[c] = banks[c]->Process(shaped, frequencySmoother.state, boostSmoother.state);
    }

    for (int c = 0; c < 2; ++c)
    {
      // 1 writes the chain's result and 0 the input; any other value leaves the output sample
      // untouched. outputSmoother holds its state unless the value is 1.
      const int p = static_cast<int>(bypass->Value());
      if (p == 1)
      {
        outputSmoother.Advance(targetOutputGain);
        out[c][i] = outputSmoother.state * ((bankOut[c] - kOffset) * kMakeUp);
      }
      else if (p == 0)
      {
        out[c][i] = sample[c] - kOffset;
      }
    }
  }
  overSamplerLeft->ClearNonFiniteState();
  overSamplerRight->ClearNonFiniteState();
}

ReferenceVARNOK* MakeReferencePlug()
{
  ReferenceVARNOK* plug = new (std::nothrow) ReferenceVARNOK();
  // Null thus covers both a failed object and failed oversamplers.
  if (plug && !plug->IsReady())
  {
    plug->release();
    return nullptr;
  }
  return plug;
}
