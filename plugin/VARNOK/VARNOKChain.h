#pragma once
// The VARNOK channel chain, both channels of a block at a time: input guard and
// offset, drive, tape-colour shaper (directly or at 16x), low-end filter bank,
// inverting +17 dB make-up and the smoothed output gain.
//
// What runs where:
//   per instance (construction): the lane set (LaneSet.h) the stereo
//     arithmetic runs on;
//   per rate change (Prepare): the smoothers' coefficient, the banks' rate
//     constants;
//   per block (Process): the two mode values, the oversamplers' factor, the
//     clearing of a 16x cascade that overflowed;
//   per piece of at most kPiece frames, each step over the whole piece before
//     the next: the guarded inputs with the three smoothers' values, the
//     drive and each frame's corner coefficients and gain targets (one loop
//     while Boost or Frequency moves; while both rest, each value is looked
//     up once), the shaping (16x: the cascade as a wavefront over the piece's
//     samples), the filter banks (a wavefront as well), the output; both
//     channels at once as the two lanes of StereoLanes, the shaper, the
//     cascade and the banks through the lane set's entry points
//     (LaneForms.h), which may run several frames' work per register;
//   per sample: the smoother advances, the drive gains, the shaper (or the
//     16x cascade), the filter banks;
//   per sub-sample (16x): the shaper between the half-band stages.
//
// Every number is the one a plain sample-by-sample loop gives (the tests
// compare the two bit for bit). Why the chain computes what it does:
// - Each input sample gets 1e-10 added before the drive, and the bank's
//   output gets it taken off again before the output gain: the offset keeps
//   the filters off exact zero (and its denormal tail) in silence.
// - The Boost smoother advances six times per frame, in this order: the
//   direct drives of channel 0 and 1, the oversampled drives of channel 0 and
//   1, the banks' boosts of channel 0 and 1. Only one pair of drives reaches
//   the output (the mode's); the other pair's advances still happen, so the
//   smoother moves at the same pace in either mode. The Frequency smoother
//   advances twice per frame (the two banks), the Output smoother twice while
//   Bypass is 1 and not at all while it is 0.
// - The drive is 10^((boost / 10) / 20): the boost in decibels, scaled by a
//   tenth, so -16..32 drives -1.6..+3.2 dB while the bank boosts the full
//   -16..+32 dB.
// - Bypass 1 means the effect is on (processed output); 0 passes the guarded
//   input minus the offset through. Oversampling 1 means 16x.
// - The drive gain, the bank's corner coefficients and its gain target are
//   pure functions of the smoothed values (and the rate), so each is kept
//   as a KeptResult: while a smoother rests (static parameters), no pow or
//   tan runs. A piece over which Boost and Frequency rest looks each up once
//   and runs the banks on that one set of coefficients and gain target.
// - Mode values are read once per block; a value another thread writes
//   mid-block takes effect at the next block.
#include <cstdint>

#include "dsp/KeptResult.h"
#include "dsp/LaneSet.h"
#include "dsp/Smooth.h"
#include "dsp/StereoFilterBank.h"
#include "dsp/StereoLanes.h"
#include "dsp/VARNOK_COEFFS.h"
#include "dsp/halfband/Oversampler.h"
#include "plugin/VARNOK/VARNOKDescription.h"

class VARNOKChain
{
public:
  using OverSamplerD = OverSampler<double>;

  // Frames processed in one go; a longer block goes through in pieces.
  static constexpr int kPiece = 256;

  // They start where the parameters' defaults put them.
  struct Targets
  {
    double boost = VARNOKDescription::kBoostDefault;
    double frequency = VARNOKDescription::kFrequencyStepsHz[VARNOKDescription::kFrequencyDefaultStep];
    double outputGain = 1.0;  // the gain of kOutputDefaultDB
  };
  static_assert(VARNOKDescription::kOutputDefaultDB == 0.0, "outputGain starts at the default's gain");

  // lanes: the instruction set the stereo arithmetic runs on, fixed for the
  // object's life (any that runs here; LaneSet.h).
  explicit VARNOKChain(LaneSet lanes = LaneSetForNewInstances());
  ~VARNOKChain();
  VARNOKChain(const VARNOKChain&) = delete;
  VARNOKChain& operator=(const VARNOKChain&) = delete;

  // False when the oversamplers, or their 16x cascades, could not be
  // allocated.
  bool IsReady() const
  {
    return overSamplerLeft && overSamplerRight && overSamplerLeft->cascadeReady && overSamplerRight->cascadeReady;
  }

  // Everything that depends only on the sample rate; does nothing when the
  // rate is the one last prepared.
  void Prepare(double sampleRate);

  // inputs and outputs: two arrays of nFrames each (an output may be its
  // input). oversampling and bypass are the parameters' values truncated to
  // integers, read once per block.
  void Process(const double* const* inputs, double* const* outputs, int nFrames, const Targets& targets,
               int oversampling, int bypass);

  const OnePoleSmoother& BoostSmoother() const { return boostSmoother; }
  const OnePoleSmoother& FrequencySmoother() const { return frequencySmoother; }
  const OnePoleSmoother& OutputSmoother() const { return outputSmoother; }
  int OversamplingFactor() const { return overSamplerLeft ? int(overSamplerLeft->factor) : 0; }

  // The instruction set the chain runs on, as benchmarks print it
  // (LaneSetName: "SSE2", "NEON", "AVX2", "AVX-512", "scalar", ...).
  const char* LanePath() const { return LaneSetName(lanes); }

private:
  void ProcessPiece(const double* const* inputs, double* const* outputs, int offset, int n, const Targets& targets,
                    bool oversampled, int bypass);
  struct SmootherRun;
  void RunHeldFrames(const double* inLeft, const double* inRight, int n, SmootherRun& output, int bypass);
  void RunMovingFrames(const double* inLeft, const double* inRight, int n, SmootherRun& boost, SmootherRun& frequency,
                       SmootherRun& output, bool oversampled);
  void WriteBypassed(double* left, double* right, int n) const;
  template <class GainAt>
  void WriteProcessed(double* left, double* right, int n, GainAt gainAt) const;
  void Shape(int n, bool oversampled);
  static double DriveExponent(double boost);
  double DriveGain(double boost);
  void KeepMovingBoostGains(double driveBoost1, double bankBoost1, const StereoLanes (&powers)[2]);
  void PrepareBankFrame(int i, int& stored, const StereoFilterBank::Coefs*& current);
  double GainTarget(double boost);

  LaneSet lanes;
  LaneForms forms;  // the lane set's entry points
  OnePoleSmoother boostSmoother;
  OnePoleSmoother frequencySmoother;
  OnePoleSmoother outputSmoother;
  VARNOK_COEFFS bankLeft;
  VARNOK_COEFFS bankRight;
  OverSamplerD* overSamplerLeft;
  OverSamplerD* overSamplerRight;

  std::uint64_t preparedRate = 0;
  bool prepared = false;
  KeptResult<double> driveGain;
  KeptResult<StereoFilterBank::Coefs, 2> cornerCoefs;
  KeptResult<double> gainTarget;

  // Per piece: the smoothers' values each consumer sees, and the signals
  // (both channels) between the stages.
  double bankFrequency[2][kPiece];
  double outputGain[2][kPiece];
  StereoLanes input[kPiece];
  StereoLanes driven[kPiece];
  StereoLanes shaped[kPiece];
  StereoFilterBank::Coefs pieceCoefs[kPiece];
  const StereoFilterBank::Coefs* bankCoefs[kPiece];
  StereoLanes bankGainTargets[kPiece];
  // While Boost and Frequency rest: the piece's one set of coefficients (the
  // kept result) and gain target.
  const StereoFilterBank::Coefs* heldCoefs = nullptr;
  StereoLanes heldGainTarget;
  StereoLanes bankOut[kPiece];
};
