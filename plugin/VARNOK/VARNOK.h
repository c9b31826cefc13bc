#pragma once
// The VARNOK effect: identity, five parameters, the default preset and the
// per-sample chain (drive, tape-colour shaper direct or at 16x, low-end filter
// bank, inverting +17 dB make-up and output gain).
#include "dsp/Smooth.h"
#include "dsp/VARNOK_COEFFS.h"
#include "dsp/halfband/Oversampler.h"
#include "framework/vst3/IEffectVST3.h"

class VARNOK : public IEffectVST3
{
public:
	enum EParams
	{
		kBoost = 0,
		kFrequency,
		kOutput,
		kOversampling,
		kBypass,
		kNumParams
	};

	explicit VARNOK (IEffectInstanceInfo instanceInfo);
	~VARNOK () override;

	void Reset () override;
	void OnParamChange (int paramIdx) override;
	void ProcessDoubleReplacing (double** inputs, double** outputs, int nFrames) override;

	// Read-only views of the processing state, for tests.
	const OnePoleSmoother& BoostSmoother () const { return boostSmoother; }
	const OnePoleSmoother& FrequencySmoother () const { return frequencySmoother; }
	const OnePoleSmoother& OutputSmoother () const { return outputSmoother; }
	double TargetBoost () const { return targetBoost; }
	double TargetFrequency () const { return targetFrequency; }
	double TargetOutputGain () const { return targetOutputGain; }
	int OversamplingFactor () const { return overSamplerLeft ? int (overSamplerLeft->factor) : 0; }

private:
	// Refuses an object whose oversamplers could not be made.
	friend VARNOK* MakePlug ();

	using OverSamplerD = OverSampler<double>;

	// Written only under the base's mutex (OnParamChange); read by the sample
	// loop, which runs under the same mutex.
	OnePoleSmoother boostSmoother;
	OnePoleSmoother frequencySmoother;
	OnePoleSmoother outputSmoother;
	// The values the defaults map to, so nothing is indeterminate before the
	// host's initialisation sets them again.
	double targetBoost = -16.0;
	double targetFrequency = 60.0;
	double targetOutputGain = 1.0;
	VARNOK_COEFFS bankLeft;
	VARNOK_COEFFS bankRight;
	OverSamplerD* overSamplerLeft;
	OverSamplerD* overSamplerRight;
	double directShaped[2] = {};
	double overShaped[2] = {};
	double bankOut[2] = {};
};

// Constructs one plug-in object under the process-wide construction mutex;
// null when memory ran out.
VARNOK* MakePlug ();
