#pragma once
// What VARNOK's five parameters are, written once: ranges, steps, defaults,
// units, the Frequency steps' corner frequencies and the Oversampling
// labels. The parameters, the chain's starting targets, the LV2 description,
// the editor layout and the picture generator all read it. Needs no SDK.

namespace VARNOKDescription {

struct Range
{
  double min, max;
};

// Boost: the bank's boost in dB (the drive takes a tenth of it).
constexpr Range kBoostRange{-16.0, 32.0};
constexpr double kBoostDefault = kBoostRange.min;
constexpr double kBoostStep = 0.1;

// Frequency: a step number from 0, each step one corner frequency.
constexpr int kNumFrequencySteps = 7;
constexpr int kFrequencyStepsHz[kNumFrequencySteps] = {60, 80, 100, 120, 140, 160, 180};
constexpr int kFrequencyDefaultStep = 0;
constexpr const char* kFrequencyUnit = "Hz";

// Output: the output gain in dB.
constexpr Range kOutputRangeDB{-30.0, 30.0};
constexpr double kOutputDefaultDB = 0.0;
constexpr double kOutputStepDB = 0.01;
constexpr const char* kOutputUnit = "dB";

// Oversampling: 0 runs the shaper at the host's rate, 1 at 16 times.
constexpr int kNumOversamplingModes = 2;
constexpr const char* kOversamplingLabels[kNumOversamplingModes] = {"1x", "16x"};
constexpr int kOversamplingDefault = 0;

// Bypass: 1 processes, 0 passes the input through.
constexpr int kBypassDefault = 1;

}  // namespace VARNOKDescription
