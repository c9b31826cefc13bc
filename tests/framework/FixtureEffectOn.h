#pragma once
// A small stereo effect for driving a format binding (Binding: IEffectVST3,
// IEffectLV2): one parameter of each kind (a shaped double, an int, a grouped
// double, an enum with display texts, a bool), one preset, and processing
// whose every output sample is known exactly:
// out = (invert ? -gain : gain) * in + offset.
#include "framework/IEffectStructs.h"
#include "framework/IParam.h"

template <class Binding>
class FixtureEffectOn : public Binding
{
public:
  using Binding::GetParam;
  using Binding::MakeDefaultPreset;
  using Binding::NOutChannels;

  enum EParams
  {
    kGain = 0,  // 0..2, shape 2: normalized 0.5 is gain 0.5
    kSteps,     // int 0..6, default 2
    kOffset,    // -1..1 in group "Output"
    kMode,      // enum Clean, Warm, Hot; default Warm
    kInvert,    // bool
    kNumParams
  };

  // What the hook last took from the parameters; the processing reads only
  // these, so an output shows which changes reached the hook.
  struct Applied
  {
    double gain = 0.5;
    int steps = 2;
    double offset = 0.0;
    int mode = 1;
    bool invert = false;
  };

  FixtureEffectOn()
    : Binding(IEffectInstanceInfo(), kNumParams, "1-1 2-2", 1, "Fixture", "", "Test", 0x10000, 1, 2, 0, false, false,
              false, 0)
  {
    GetParam(kGain)->InitDouble("Gain", 0.5, 0.0, 2.0, 0.01, "x");
    GetParam(kGain)->SetShape(2.0);
    GetParam(kSteps)->InitInt("Steps", 2, 0, 6, "st");
    GetParam(kOffset)->InitDouble("Offset", 0.0, -1.0, 1.0, 0.001, "", "Output");
    IParam* mode = GetParam(kMode);
    mode->InitEnum("Mode", 1, 3);
    mode->SetDisplayText(0, "Clean");
    mode->SetDisplayText(1, "Warm");
    mode->SetDisplayText(2, "Hot");
    GetParam(kInvert)->InitBool("Invert", false);
    MakeDefaultPreset("Default", 1);
  }

  void OnParamChange(int paramIdx) override
  {
    RecursiveMutex::Lock lock(this->mMutex);
    const IParam* p = GetParam(paramIdx);
    switch (paramIdx)
    {
      case kGain: applied.gain = p->Value(); break;
      case kSteps: applied.steps = p->Int(); break;
      case kOffset: applied.offset = p->Value(); break;
      case kMode: applied.mode = p->Int(); break;
      case kInvert: applied.invert = p->Bool(); break;
      default: break;
    }
  }
  void ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames) override
  {
    const double gain = applied.invert ? -applied.gain : applied.gain;
    for (int c = 0; c < NOutChannels(); ++c)
      for (int i = 0; i < nFrames; ++i) outputs[c][i] = gain * inputs[c][i] + applied.offset;
  }

  const Applied& GetApplied() const { return applied; }

private:
  Applied applied;
};
