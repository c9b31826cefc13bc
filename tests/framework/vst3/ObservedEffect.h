#pragma once
// Any effect (on any format binding) with its parameter hook and its
// processing observed: the calls are recorded before the effect's own run.
#include <utility>
#include <vector>

template <class Effect>
class ObservedEffect : public Effect
{
public:
  template <class... Args>
  explicit ObservedEffect(Args&&... args) : Effect(std::forward<Args>(args)...)
  {}

  void OnParamChange(int paramIdx) override
  {
    hookCalls.push_back(paramIdx);
    Effect::OnParamChange(paramIdx);
  }
  void ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames) override
  {
    ++processCalls;
    lastFrames = nFrames;
    processedFrames.push_back(nFrames);
    Effect::ProcessDoubleReplacing(inputs, outputs, nFrames);
  }

  int HookCount(int idx) const
  {
    int n = 0;
    for (int i : hookCalls) n += i == idx;
    return n;
  }

  std::vector<int> hookCalls;
  int processCalls = 0;
  int lastFrames = -1;
  std::vector<int> processedFrames;  // frames of each call, in order
};
