#pragma once
// VARNOK with its channel chain written as the plain sample-by-sample loop it
// was first built as: every smoother advance, every shaping path and every
// parameter read in the order of the chain's definition, nothing kept between
// samples that the definition does not keep. Tests and benchmarks compare the
// module's chain with it bit for bit; it is never part of the module.
#include "dsp/Smooth.h"
#include "dsp/VARNOK_COEFFS.h"
#include "dsp/halfband/Oversampler.h"
#include "plugin/VARNOK/VARNOK.h"

class ReferenceVARNOK : public VARNOK
{
public:
  ReferenceVARNOK();
  ~ReferenceVARNOK() override;

  void ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames) override;

  // False when the oversamplers could not be allocated.
  bool IsReady() const { return overSamplerLeft && overSamplerRight; }

private:
  using OverSamplerD = OverSampler<double>;

  OnePoleSmoother boostSmoother;
  OnePoleSmoother frequencySmoother;
  OnePoleSmoother outputSmoother;
  VARNOK_COEFFS bankLeft;
  VARNOK_COEFFS bankRight;
  OverSamplerD* overSamplerLeft;
  OverSamplerD* overSamplerRight;
  double directShaped[2] = {};
  double overShaped[2] = {};
  double bankOut[2] = {};
};

// An initialised-to-be object (the host still calls initialize), or null when
// memory ran out.
ReferenceVARNOK* MakeReferencePlug();
