#pragma once
// The VARNOK effect: identity, five parameters, the default preset, and the
// hooks that hand each block to the channel chain (VARNOKChain).
#include <atomic>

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

  bool PrepareProcessing() override;
  void OnParamChange(int paramIdx) override;
  void ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames) override;

  // Read-only views of the processing state, for tests (resting smoothers
  // and 1x before the chain is made).
  const OnePoleSmoother& BoostSmoother() const { return Chain() ? Chain()->BoostSmoother() : kUnprepared; }
  const OnePoleSmoother& FrequencySmoother() const { return Chain() ? Chain()->FrequencySmoother() : kUnprepared; }
  const OnePoleSmoother& OutputSmoother() const { return Chain() ? Chain()->OutputSmoother() : kUnprepared; }
  double TargetBoost() const { return targets.boost; }
  double TargetFrequency() const { return targets.frequency; }
  double TargetOutputGain() const { return targets.outputGain; }
  int OversamplingFactor() const { return Chain() ? Chain()->OversamplingFactor() : 0; }
  // The instruction set the chain runs on (VARNOKChain::LanePath), chosen
  // when the object is made.
  const char* LanePath() const { return LaneSetName(lanes); }
  // Whether this object holds the signal chain (made at set-up).
  bool HoldsChain() const { return Chain() != nullptr; }

  // False when memory ran out inside the base (a parameter or a channel
  // record missing): such an object could not process a block, so the
  // module's maker refuses it and the host hears of the failure. The chain
  // is made later, at set-up (PrepareProcessing).
  bool IsReady() const { return NParams() == kNumParams && NInChannels() == 2 && NOutChannels() == 2; }

private:
  static constexpr OnePoleSmoother kUnprepared{};

  const VARNOKChain* Chain() const { return chain.load(std::memory_order_acquire); }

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
  // The chain's lane set, taken when the object is made (LaneSet.h), so
  // that the set chosen for new instances then is the one its chain runs.
  const LaneSet lanes = LaneSetForNewInstances();
  // Made by the first set-up, not at construction: an object that never
  // processes (the LV2 UI's copy, a host's scan) holds none of the signal
  // path's state. Written once on the main thread before the host's first
  // block.
  std::atomic<VARNOKChain*> chain{nullptr};
};

// Each module's maker constructs its VARNOK objects (and the editor, where
// the module has one) under this process-wide mutex.
RecursiveMutex& VARNOKConstructionMutex();
