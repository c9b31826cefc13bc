// A stand-in for the host adapter: implements the hooks the base leaves to
// the adapter and records every call, together with whether the base's mutex
// was held at that moment.
#pragma once

#include <string>
#include <thread>
#include <vector>

#include "framework/IEffectBase.h"

constexpr int FourCC(const char* code)
{
  return static_cast<int>((static_cast<unsigned>(code[0]) << 24) | (static_cast<unsigned>(code[1]) << 16) |
                          (static_cast<unsigned>(code[2]) << 8) | static_cast<unsigned>(code[3]));
}

class FakeAdapter : public IEffectBase
{
public:
  struct Call
  {
    std::string mName;
    int mIdx = -1;
    double mValue = 0.0;      // the argument, or the parameter's value for OnParamChange
    bool mMutexHeld = false;  // another thread could not take the mutex
  };

  explicit FakeAdapter(int nParams = 0, const char* channelIO = "1-1 2-2", int nPresets = 1, int latency = 0,
                       const char* effectName = "Fake")
    : IEffectBase(nParams, channelIO, nPresets, effectName, "", "Maker", 65536, FourCC("Fak1"), FourCC("Mkr1"), latency,
                  false, false, false, kAPIVST3)
  {}

  // True when the calling thread (or any other) holds the mutex: a second
  // thread cannot take it.
  bool MutexHeldElsewhere()
  {
    bool taken = false;
    std::thread probe([&] {
      taken = mMutex.TryEnter();
      if (taken) mMutex.Leave();
    });
    probe.join();
    return !taken;
  }

  // What the adapter's constructor does: connect everything, create the
  // pass-through delay.
  void ConnectAllAndCreateDelay() { ConnectChannelsAndMakeDelay(); }

  double* InSlot(int ch) { return mInData.Get()[ch]; }
  double* OutSlot(int ch) { return mOutData.Get()[ch]; }
  double* InScratch(int ch) { return mInChannels.Get(ch)->mScratchBuf.Get(); }
  double* OutScratch(int ch) { return mOutChannels.Get(ch)->mScratchBuf.Get(); }
  double** InData() { return mInData.Get(); }
  double** OutData() { return mOutData.Get(); }
  bool HasDelay() const { return mDelay != nullptr; }
  void SetBypassed(bool bypassed) { mIsBypassed = bypassed; }

  int CountCalls(const std::string& name) const
  {
    int n = 0;
    for (const Call& c : mCalls) n += c.mName == name;
    return n;
  }

  void OnParamChange(int paramIdx) override
  {
    IParam* param = GetParam(paramIdx);
    Record("OnParamChange", paramIdx, param ? param->Value() : 0.0);
    IEffectBase::OnParamChange(paramIdx);
  }
  void PresetsChangedByHost() override { Record("PresetsChangedByHost"); }

  void BeginInformHostOfParamChange(int paramIdx) override { Record("Begin", paramIdx); }
  void InformHostOfParamChange(int paramIdx, double normalizedValue) override
  {
    // Also note the parameter's value, to show it was set before the host hears of it.
    Record("Inform", paramIdx, normalizedValue);
    mInformedValues.push_back(GetParam(paramIdx) ? GetParam(paramIdx)->Value() : 0.0);
  }
  void EndInformHostOfParamChange(int paramIdx) override { Record("End", paramIdx); }
  void InformHostOfProgramChange() override { Record("ProgramChange"); }
  int GetSamplePos() override { return 0; }
  double GetTempo() override { return 120.0; }
  void GetTimeSig(int* pNum, int* pDenom) override
  {
    *pNum = 4;
    *pDenom = 4;
  }
  void GetTime(ITimeInfo* pTimeInfo) override { *pTimeInfo = ITimeInfo(); }
  void ResizeGraphics(int w, int h) override { Record("ResizeGraphics", w, h); }
  bool SendMidiMsg(IMidiMsg* pMsg) override
  {
    Record("SendMidiMsg", pMsg ? pMsg->mStatus : -1);
    return true;
  }

  std::vector<Call> mCalls;
  std::vector<double> mInformedValues;

private:
  void Record(const char* name, int idx = -1, double value = 0.0)
  {
    mCalls.push_back({name, idx, value, MutexHeldElsewhere()});
  }
};

// The five parameters of the effect this framework serves, as its plug-in
// definition sets them up.
inline void InitEffectParams(IEffectBase& plug)
{
  plug.GetParam(0)->InitDouble("Boost", -16.0, -16.0, 32.0, 0.1, "%", "", 1.0);
  plug.GetParam(0)->SetShape(1.0);
  plug.GetParam(1)->InitInt("Frequency", 0, 0, 6, "%", "");
  plug.GetParam(1)->SetShape(1.0);
  plug.GetParam(2)->InitDouble("Output", 0.0, -30.0, 30.0, 0.01, "%", "", 1.0);
  plug.GetParam(2)->SetShape(1.0);
  plug.GetParam(3)->InitInt("Oversampling", 0, 0, 1, "", "");
  plug.GetParam(4)->InitInt("Bypass", 1, 0, 1, "", "");
}
