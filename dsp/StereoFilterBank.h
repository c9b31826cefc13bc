// Two VARNOK_COEFFS filter banks (channel 0 and channel 1) run side by side as
// the two lanes of StereoLanes, over a block. The maths is the banks' own
// (FilterBankSteps, on StereoLanes); what is this class's is the order (a
// wavefront over the block) and moving the state: it stays owned by the two
// banks, Load copies it in, Store copies it back.
#pragma once

#include "dsp/StereoLanes.h"
#include "dsp/VARNOK_COEFFS.h"

class StereoFilterBank
{
public:
  using Steps = FilterBankSteps<StereoLanes>;
  using Coefs = CornerCoefsOf<StereoLanes>;

  static constexpr int kSections = Steps::kSections;
  // Wavefront lags, in frames behind the DC blockers' frame: section k + 1
  // runs kSectionLag + k behind, the follower and output after the last.
  static constexpr int kSectionLag = 1;
  static constexpr int kOutputLag = kSectionLag + kSections;

  // The corner coefficients of both channels: CornerCoefs(frequency) of each
  // bank, one tangent per channel and the divisions on both lanes.
  static Coefs CornerCoefs(const VARNOK_COEFFS& left, const VARNOK_COEFFS& right, double frequencyLeft,
                           double frequencyRight)
  {
    return Steps::CornerCoefs(StereoLanes::Make(frequencyLeft, frequencyRight),
                              StereoLanes::Make(left.piOverRate, right.piOverRate));
  }

  void Load(const VARNOK_COEFFS& left, const VARNOK_COEFFS& right)
  {
    dcPole = StereoLanes::Make(left.dcPole, right.dcPole);
    dcGain = StereoLanes::Make(left.dcGain, right.dcGain);
    prevInput = StereoLanes::Make(left.prevInput, right.prevInput);
    prevDoubled = StereoLanes::Make(left.prevDoubled, right.prevDoubled);
    envelope = StereoLanes::Make(left.envelope, right.envelope);
    boostGain = StereoLanes::Make(left.boostGain, right.boostGain);
    highDc = StereoLanes::Make(left.highDc, right.highDc);
    lowDc = StereoLanes::Make(left.lowDc, right.lowDc);
    for (int k = 0; k < kSections; ++k)
    {
      followChain[k] = LoadSection(left.followChain[k], right.followChain[k]);
      highChain[k] = LoadSection(left.highChain[k], right.highChain[k]);
      lowChain[k] = LoadSection(left.lowChain[k], right.lowChain[k]);
    }
  }

  void Store(VARNOK_COEFFS& left, VARNOK_COEFFS& right) const
  {
    Split(prevInput, left.prevInput, right.prevInput);
    Split(prevDoubled, left.prevDoubled, right.prevDoubled);
    Split(envelope, left.envelope, right.envelope);
    Split(boostGain, left.boostGain, right.boostGain);
    Split(highDc, left.highDc, right.highDc);
    Split(lowDc, left.lowDc, right.lowDc);
    for (int k = 0; k < kSections; ++k)
    {
      StoreSection(followChain[k], left.followChain[k], right.followChain[k]);
      StoreSection(highChain[k], left.highChain[k], right.highChain[k]);
      StoreSection(lowChain[k], left.lowChain[k], right.lowChain[k]);
    }
  }

  // out[i] is VARNOK_COEFFS::ProcessWith(x[i], *coefs[i], gainTargets[i]) of
  // each lane's bank, for i = 0 .. n - 1 in turn, computed as a wavefront:
  // step t runs the DC blockers on frame t, section 1 of each chain on frame
  // t - kSectionLag, ..., section 4 on frame t - kSectionLag - 3 and the
  // follower and output on frame t - kOutputLag. Every filter still sees its
  // frames in time order, but one step's parts do not wait on each other, so
  // a frame's long chain of dependent operations overlaps the next ones'.
  void ProcessRun(const StereoLanes* x, StereoLanes* out, int n, const Coefs* const* coefs,
                  const StereoLanes* gainTargets)
  {
    Run(
        x,
        out,
        n,
        [coefs](int frame) -> const Coefs& { return *coefs[frame]; },
        [gainTargets](int frame) { return gainTargets[frame]; });
  }

  // ProcessRun with coefs[i] == &coefs and gainTargets[i] == gainTarget for
  // every frame (parameters at rest), to the last bit.
  void ProcessHeldRun(const StereoLanes* x, StereoLanes* out, int n, const Coefs& coefs, StereoLanes gainTarget)
  {
    Run(
        x, out, n, [&coefs](int) -> const Coefs& { return coefs; }, [gainTarget](int) { return gainTarget; });
  }

private:
  using Section = FilterSection<StereoLanes>;

  // coefsAt(frame), gainTargetAt(frame): the frame's coefficients and gain
  // target.
  template <class CoefsAt, class GainTargetAt>
  void Run(const StereoLanes* x, StereoLanes* out, int n, CoefsAt coefsAt, GainTargetAt gainTargetAt)
  {
    // inputs of section k + 1 of each chain, per frame in flight (slot k
    // holds frame t - k - 1 after step t); the last slot holds the chains'
    // sums.
    StereoLanes follow[kSections + 1] = {}, high[kSections + 1] = {}, low[kSections + 1] = {};
    for (int t = 0; t < n + kOutputLag; ++t)
    {
      const int last = t - kOutputLag;
      if (last >= 0 && last < n)
      {
        const StereoLanes norm4 = coefsAt(last).norm[kSections - 1];
        Steps::Follow(envelope, boostGain, follow[kSections], norm4, gainTargetAt(last));
        out[last] = Steps::Output(high[kSections], low[kSections], norm4, boostGain, envelope);
      }
      for (int section = kSections - 1; section >= 0; --section)
      {
        const int frame = t - kSectionLag - section;
        if (frame < 0 || frame >= n) continue;
        const Coefs& c = coefsAt(frame);
        follow[section + 1] =
            Steps::SectionOutput(Steps::LowPassSum(followChain[section], follow[section], c, section), c, section);
        high[section + 1] =
            Steps::SectionOutput(Steps::HighPassSum(highChain[section], high[section], c, section), c, section);
        low[section + 1] =
            Steps::SectionOutput(Steps::LowPassSum(lowChain[section], low[section], c, section), c, section);
      }
      if (t < n)
      {
        const StereoLanes u = x[t] + x[t];
        highDc = Steps::HighDcBlock(highDc, x[t], prevInput, dcPole, dcGain);
        lowDc = Steps::LowDcBlock(lowDc, u, prevDoubled, dcPole, dcGain);
        prevInput = x[t];
        prevDoubled = u;
        follow[0] = u;
        high[0] = highDc;
        low[0] = lowDc;
      }
    }
  }

  static Section LoadSection(const VARNOK_COEFFS::SectionState& l, const VARNOK_COEFFS::SectionState& r)
  {
    return {StereoLanes::Make(l.w1, r.w1), StereoLanes::Make(l.w2, r.w2)};
  }

  static void StoreSection(const Section& s, VARNOK_COEFFS::SectionState& l, VARNOK_COEFFS::SectionState& r)
  {
    Split(s.w1, l.w1, r.w1);
    Split(s.w2, l.w2, r.w2);
  }

  static void Split(StereoLanes v, double& l, double& r)
  {
    l = v.Left();
    r = v.Right();
  }

  StereoLanes dcPole, dcGain;
  StereoLanes prevInput, prevDoubled;
  Section followChain[kSections];
  StereoLanes envelope, boostGain;
  StereoLanes highDc;
  Section highChain[kSections];
  StereoLanes lowDc;
  Section lowChain[kSections];
};
