#include "plugin/VARNOK/VARNOK.h"

#include <cmath>
#include <new>

#include "dsp/tapecolor_table.h"
#include "plugin/VARNOK/VARNOKEditor.h"
#include "plugin/VARNOK/VARNOKInfo.h"
#include "plugin/VARNOK/VARNOKLayout.h"

namespace {

// The signal path adds this to every input sample and takes it off again
// before the output gain.
constexpr double kOffset = 1e-10;
// -10^(17/20): +17 dB make-up, inverted to cancel the shaper's inversion.
constexpr double kMakeUp = -7.079457843841379;
constexpr double kTwoPi = 6.283185307179586;

inline double DriveGain (double boost)
{
	return std::pow (10.0, (boost / 10.0) / 20.0);
}

// A NaN or infinite sample from the host enters the chain as 0, so one bad
// sample cannot leave the filters' states non-finite.
inline double FiniteOrZero (double sample)
{
	return std::isfinite (sample) ? sample : 0.0;
}

} // namespace

VARNOK::VARNOK (IEffectInstanceInfo instanceInfo)
: IEffectVST3 (instanceInfo, kNumParams, "1-1 2-2", 1, kVARNOKName, "", kVARNOKVendor, kVARNOKVersion,
               kVARNOKUniqueID, kVARNOKMfrID, 0, false, false, false, 0)
, overSamplerLeft (new (std::nothrow) OverSamplerD (OverSamplerD::kFactor1x, true, 1))
, overSamplerRight (new (std::nothrow) OverSamplerD (OverSamplerD::kFactor1x, true, 1))
{
	IParam* p = GetParam (kBoost);
	p->InitDouble ("Boost", -16.0, -16.0, 32.0, 0.1, "%", "", 1.0);
	p->SetShape (1.0);
	p = GetParam (kFrequency);
	p->InitInt ("Frequency", 0, 0, 6, "%");
	p->SetShape (1.0);
	p = GetParam (kOutput);
	p->InitDouble ("Output", 0.0, -30.0, 30.0, 0.01, "%", "", 1.0);
	p->SetShape (1.0);
	GetParam (kOversampling)->InitInt ("Oversampling", 0, 0, 1, "");
	GetParam (kBypass)->InitInt ("Bypass", 1, 0, 1, "");

	AttachVARNOKEditor (this);
	MakeDefaultPreset ("-", 1);
}

VARNOK::~VARNOK ()
{
	delete overSamplerRight;
	delete overSamplerLeft;
}

void VARNOK::Reset ()
{
	RecursiveMutex::Lock lock (mMutex);
}

void VARNOK::OnParamChange (int paramIdx)
{
	RecursiveMutex::Lock lock (mMutex);
	switch (paramIdx)
	{
		case kBoost:
			targetBoost = GetParam (kBoost)->Value ();
			break;
		case kFrequency:
		{
			const int step = static_cast<int> (GetParam (kFrequency)->Value ());
			if (step >= 0 && step <= 6)
				targetFrequency = VARNOKLayout::kFrequencyStepsHz[step];
			break;
		}
		case kOutput:
			targetOutputGain = std::pow (10.0, GetParam (kOutput)->Value () / 20.0);
			break;
		default:
			break;
	}
}

void VARNOK::ProcessDoubleReplacing (double** inputs, double** outputs, int nFrames)
{
	const double feedback = std::exp ((1.0 / GetSampleRate ()) * -kTwoPi);
	const double inputWeight = 1.0 - feedback;
	for (OnePoleSmoother* s : {&boostSmoother, &frequencySmoother, &outputSmoother})
	{
		s->feedback = feedback;
		s->inputWeight = inputWeight;
	}
	if (nFrames < 1 || !overSamplerLeft || !overSamplerRight)
		return;

	const IParam* oversampling = GetParam (kOversampling);
	const IParam* bypass = GetParam (kBypass);
	const double sampleRate = GetSampleRate ();
	ShapeSampleFn shape {};
	const double* in[2] = {inputs[0], inputs[1]};
	double* out[2] = {outputs[0], outputs[1]};
	VARNOK_COEFFS* banks[2] = {&bankLeft, &bankRight};

	for (int i = 0; i < nFrames; ++i)
	{
		int m = static_cast<int> (oversampling->Value ());
		const OverSamplerD::EFactor factor = m == 1 ? OverSamplerD::kFactor16x : OverSamplerD::kFactor1x;
		overSamplerLeft->SetFactor (factor);
		overSamplerRight->SetFactor (factor);

		bankLeft.Calc (sampleRate);
		bankRight.Calc (sampleRate);

		const double sample[2] = {FiniteOrZero (in[0][i]), FiniteOrZero (in[1][i])};
		for (int c = 0; c < 2; ++c)
		{
			const double x = sample[c] + kOffset;
			boostSmoother.Advance (targetBoost);
			directShaped[c] = ShapeSample (DriveGain (boostSmoother.state) * x);
		}
		boostSmoother.Advance (targetBoost);
		overShaped[0] = overSamplerLeft->Process (DriveGain (boostSmoother.state) * (sample[0] + kOffset), shape);
		boostSmoother.Advance (targetBoost);
		overShaped[1] = overSamplerRight->Process (DriveGain (boostSmoother.state) * (sample[1] + kOffset), shape);

		for (int c = 0; c < 2; ++c)
		{
			m = static_cast<int> (oversampling->Value ());
			const double shaped = m == 1 ? overShaped[c] : directShaped[c];
			frequencySmoother.Advance (targetFrequency);
			boostSmoother.Advance (targetBoost);
			bankOut[c] = banks[c]->Process (shaped, frequencySmoother.state, boostSmoother.state);
		}

		for (int c = 0; c < 2; ++c)
		{
			const int p = static_cast<int> (bypass->Value ());
			if (p == 1)
			{
				outputSmoother.Advance (targetOutputGain);
				out[c][i] = outputSmoother.state * ((bankOut[c] - kOffset) * kMakeUp);
			}
			else if (p == 0)
			{
				out[c][i] = sample[c] - kOffset;
			}
		}
	}
	// A finite sample near the largest double can still overflow inside the
	// 16x cascade; a cascade left non-finite would stay silent for good.
	overSamplerLeft->ClearNonFiniteState ();
	overSamplerRight->ClearNonFiniteState ();
}

VARNOK* MakePlug ()
{
	// Created on first use (thread-safe) and destroyed when the module unloads.
	static RecursiveMutex constructionMutex;
	RecursiveMutex::Lock lock (constructionMutex);
	VARNOK* plug = new (std::nothrow) VARNOK (IEffectInstanceInfo ());
	// Without its oversamplers the object could not process a block; the host
	// hears of the failure instead of getting buffers left unwritten.
	if (plug && (!plug->overSamplerLeft || !plug->overSamplerRight))
	{
		plug->release ();
		return nullptr;
	}
	return plug;
}
