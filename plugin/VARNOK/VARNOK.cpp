#include "plugin/VARNOK/VARNOK.h"

#include <cmath>
#include <new>

#include "plugin/VARNOK/VARNOKInfo.h"
#include "plugin/VARNOK/VARNOKDescription.h"

VARNOK::VARNOK(IEffectInstanceInfo instanceInfo)
  : VARNOKBinding(instanceInfo, kNumParams, "1-1 2-2", 1, kVARNOKName, "", kVARNOKVendor, kVARNOKVersion,
                  kVARNOKUniqueID, kVARNOKMfrID, 0, false, false, false, 0)
{
  // The base could not allocate every parameter: the module's maker refuses
  // the object (IsReady).
  if (NParams() != kNumParams) return;
  using namespace VARNOKDescription;
  IParam* p = GetParam(kBoost);
  p->InitDouble("Boost", kBoostDefault, kBoostRange.min, kBoostRange.max, kBoostStep, "%", "", 1.0);
  p->SetShape(1.0);
  p = GetParam(kFrequency);
  p->InitInt("Frequency", kFrequencyDefaultStep, 0, kNumFrequencySteps - 1, "%");
  p->SetShape(1.0);
  p = GetParam(kOutput);
  p->InitDouble("Output", kOutputDefaultDB, kOutputRangeDB.min, kOutputRangeDB.max, kOutputStepDB, "%", "", 1.0);
  p->SetShape(1.0);
  GetParam(kOversampling)->InitInt("Oversampling", kOversamplingDefault, 0, kNumOversamplingModes - 1, "");
  GetParam(kBypass)->InitInt("Bypass", kBypassDefault, 0, 1, "");

  MakeDefaultPreset("-", 1);
}

VARNOK::~VARNOK()
{
  delete chain.load(std::memory_order_relaxed);
}

bool VARNOK::PrepareProcessing()
{
  if (chain.load(std::memory_order_acquire)) return true;
  // Made without the mutex: the main thread allocates nothing while it holds
  // what the audio thread may want.
  VARNOKChain* made = new (std::nothrow) VARNOKChain(lanes);
  // A chain without its whole 16x cascade would run 16x as 1x.
  if (!made || !made->IsReady())
  {
    delete made;
    return false;
  }
  VARNOKChain* none = nullptr;
  if (!chain.compare_exchange_strong(none, made, std::memory_order_acq_rel)) delete made;  // another set-up was first
  return true;
}

void VARNOK::OnParamChange(int paramIdx)
{
  RecursiveMutex::Lock lock(mMutex);
  switch (paramIdx)
  {
    case kBoost: targets.boost = GetParam(kBoost)->Value(); break;
    case kFrequency:
    {
      const int step = static_cast<int>(GetParam(kFrequency)->Value());
      if (step >= 0 && step < VARNOKDescription::kNumFrequencySteps)
        targets.frequency = VARNOKDescription::kFrequencyStepsHz[step];
      break;
    }
    case kOutput: targets.outputGain = std::pow(10.0, GetParam(kOutput)->Value() / 20.0); break;
    default: break;
  }
}

void VARNOK::ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames)
{
  if (!RunsOnLastValues())
  {
    blockValues.targets = targets;
    blockValues.oversampling = static_cast<int>(GetParam(kOversampling)->Value());
    blockValues.bypass = static_cast<int>(GetParam(kBypass)->Value());
  }
  VARNOKChain* c = chain.load(std::memory_order_acquire);
  if (!c)
  {
    // Not set up (the host ignored a failed set-up): silence.
    for (int ch = 0; ch < 2; ++ch)
      if (outputs[ch])
        for (int i = 0; i < nFrames; ++i) outputs[ch][i] = 0.0;
    return;
  }
  c->Prepare(GetSampleRate());
  c->Process(inputs, outputs, nFrames, blockValues.targets, blockValues.oversampling, blockValues.bypass);
}

RecursiveMutex& VARNOKConstructionMutex()
{
  // Created on first use (thread-safe) and destroyed when the module unloads.
  static RecursiveMutex constructionMutex;
  return constructionMutex;
}
