#pragma once
// The VARNOK effect: identity, five parameters, the default preset, and the
// hooks that hand each block to the channel chain (VARNOKChain).
#include "plugin/VARNOK/VARNOKBinding.h"
#include "plugin/VARNOK/VARNOKChain.h"

class VARNOK : public VARNOKBinding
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

  explicit VARNOK(IEffectInstanceInfo instanceInfo);
  ~VARNOK() override;

  void OnParamChange(int paramIdx) override;
  void ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames) override;

  // Read-only views of the processing state, for tests.
  const OnePoleSmoother& BoostSmoother() const { return chain.BoostSmoother(); }
  const OnePoleSmoother& FrequencySmoother() const { return chain.FrequencySmoother(); }
  const OnePoleSmoother& OutputSmoother() const { return chain.OutputSmoother(); }
  double TargetBoost() const { return targets.boost; }
  double TargetFrequency() const { return targets.frequency; }
  double TargetOutputGain() const { return targets.outputGain; }
  int OversamplingFactor() const { return chain.OversamplingFactor(); }
  // The instruction set the chain runs on (VARNOKChain::LanePath).
  const char* LanePath() const { return chain.LanePath(); }

  // False when the chain's oversamplers could not be made: such an object
  // could not process a block, so the module's maker refuses it and the host
  // hears of the failure instead of getting buffers left unwritten.
  bool IsReady() const { return chain.IsReady(); }

private:
  // Written only under the base's mutex (OnParamChange, on either thread);
  // read by ProcessDoubleReplacing under the same mutex. They start at the
  // values the defaults map to, so nothing is indeterminate before the
  // host's initialisation sets them again.
  VARNOKChain::Targets targets;
  // What the chain runs on, owned by the audio thread: the targets and the
  // two mode values as ProcessDoubleReplacing last read them under the
  // mutex, kept for a block that runs without it (RunsOnLastValues).
  struct BlockValues
  {
    VARNOKChain::Targets targets;
    int oversampling = 0;
    int bypass = 1;
  } blockValues;
  VARNOKChain chain;
};

// Each module's maker constructs its VARNOK objects (and the editor, where
// the module has one) under this process-wide mutex.
RecursiveMutex& VARNOKConstructionMutex();
