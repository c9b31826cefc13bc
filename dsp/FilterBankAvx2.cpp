// Built with AVX2: the two channels' filter banks with four lanes. The boost
// branch's chain and the low branch's chain are both low-pass chains on the
// same coefficients, independent of each other, so they share one register
// (the boost branch's in the low pair, the low branch's in the high pair,
// channels 0 and 1 in each); the high branch's chain, the DC blockers and the
// follower use the low pair of theirs. The steps are the one-channel maths
// (FilterBankSteps) on QuadLanes, in StereoFilterBank's wavefront order.
#include "dsp/FilterBankAvx2.h"

#include "dsp/QuadLanes.h"

namespace avx2 {
namespace {

using Steps = FilterBankSteps<QuadLanes>;
using Section = FilterSection<QuadLanes>;
constexpr int kSections = Steps::kSections;

QuadLanes Pair(double left, double right)
{
  return QuadLanes::BothPairs(_mm_set_pd(right, left));
}

// Both pairs hold the stereo value (one load from memory).
QuadLanes Both(const StereoLanes& v)
{
  return QuadLanes::BothPairs(v.v);
}

void SplitLow(QuadLanes q, double& left, double& right)
{
  alignas(32) double lanes[4];
  _mm256_store_pd(lanes, q.v);
  left = lanes[0];
  right = lanes[1];
}

void SplitHigh(QuadLanes q, double& left, double& right)
{
  alignas(32) double lanes[4];
  _mm256_store_pd(lanes, q.v);
  left = lanes[2];
  right = lanes[3];
}

class QuadFilterBank
{
public:
  void Load(const VARNOK_COEFFS& left, const VARNOK_COEFFS& right)
  {
    dcPole = Pair(left.dcPole, right.dcPole);
    dcGain = Pair(left.dcGain, right.dcGain);
    prevInput = Pair(left.prevInput, right.prevInput);
    prevDoubled = Pair(left.prevDoubled, right.prevDoubled);
    envelope = Pair(left.envelope, right.envelope);
    boostGain = Pair(left.boostGain, right.boostGain);
    highDc = Pair(left.highDc, right.highDc);
    lowDc = Pair(left.lowDc, right.lowDc);
    for (int k = 0; k < kSections; ++k)
    {
      const VARNOK_COEFFS::SectionState &fl = left.followChain[k], &fr = right.followChain[k];
      const VARNOK_COEFFS::SectionState &ll = left.lowChain[k], &lr = right.lowChain[k];
      lowPass[k] = {QuadLanes::FromPairs(_mm_set_pd(fr.w1, fl.w1), _mm_set_pd(lr.w1, ll.w1)),
                    QuadLanes::FromPairs(_mm_set_pd(fr.w2, fl.w2), _mm_set_pd(lr.w2, ll.w2))};
      highPass[k] = {Pair(left.highChain[k].w1, right.highChain[k].w1),
                     Pair(left.highChain[k].w2, right.highChain[k].w2)};
    }
  }

  void Store(VARNOK_COEFFS& left, VARNOK_COEFFS& right) const
  {
    SplitLow(prevInput, left.prevInput, right.prevInput);
    SplitLow(prevDoubled, left.prevDoubled, right.prevDoubled);
    SplitLow(envelope, left.envelope, right.envelope);
    SplitLow(boostGain, left.boostGain, right.boostGain);
    SplitLow(highDc, left.highDc, right.highDc);
    SplitLow(lowDc, left.lowDc, right.lowDc);
    for (int k = 0; k < kSections; ++k)
    {
      SplitLow(lowPass[k].w1, left.followChain[k].w1, right.followChain[k].w1);
      SplitLow(lowPass[k].w2, left.followChain[k].w2, right.followChain[k].w2);
      SplitHigh(lowPass[k].w1, left.lowChain[k].w1, right.lowChain[k].w1);
      SplitHigh(lowPass[k].w2, left.lowChain[k].w2, right.lowChain[k].w2);
      SplitLow(highPass[k].w1, left.highChain[k].w1, right.highChain[k].w1);
      SplitLow(highPass[k].w2, left.highChain[k].w2, right.highChain[k].w2);
    }
  }

  void ProcessRun(const StereoLanes* x, StereoLanes* out, int n, const StereoFilterBank::Coefs* const* coefs,
                  const StereoLanes* gainTargets)
  {
    const QuadLanes zero(0.0);
    QuadLanes lowIn[kSections + 1], highIn[kSections + 1];
    for (int k = 0; k <= kSections; ++k) lowIn[k] = highIn[k] = zero;
    for (int t = 0; t < n + StereoFilterBank::kOutputLag; ++t)
    {
      const int last = t - StereoFilterBank::kOutputLag;
      if (last >= 0 && last < n)
      {
        const QuadLanes norm4 = Both(coefs[last]->norm[kSections - 1]);
        const QuadLanes sums = lowIn[kSections];  // the boost branch's low, the low branch's high
        Steps::Follow(envelope, boostGain, sums, norm4, QuadLanes::BothPairs(gainTargets[last].v));
        out[last].v = Steps::Output(highIn[kSections], sums.HighPairTwice(), norm4, boostGain, envelope).LowPair();
      }
      for (int section = kSections - 1; section >= 0; --section)
      {
        const int frame = t - StereoFilterBank::kSectionLag - section;
        if (frame < 0 || frame >= n) continue;
        const StereoFilterBank::Coefs& c = *coefs[frame];
        const QuadLanes norm = Both(c.norm[section]), mid = Both(c.mid), back = Both(c.back[section]);
        lowIn[section + 1] =
            Steps::SectionOutput(Steps::LowPassSum(lowPass[section], lowIn[section], norm, mid, back), norm, section);
        highIn[section + 1] = Steps::SectionOutput(
            Steps::HighPassSum(highPass[section], highIn[section], norm, mid, back, Both(c.invTsq), Both(c.hpMid)),
            norm,
            section);
      }
      if (t < n)
      {
        const QuadLanes xt = QuadLanes::BothPairs(x[t].v);
        const QuadLanes u = xt + xt;
        highDc = Steps::HighDcBlock(highDc, xt, prevInput, dcPole, dcGain);
        lowDc = Steps::LowDcBlock(lowDc, u, prevDoubled, dcPole, dcGain);
        prevInput = xt;
        prevDoubled = u;
        lowIn[0] = QuadLanes::LowOfFirstHighOfSecond(u, lowDc);
        highIn[0] = highDc;
      }
    }
  }

private:
  // Only the low pair of these counts.
  QuadLanes dcPole, dcGain;
  QuadLanes prevInput, prevDoubled;
  QuadLanes envelope, boostGain;
  QuadLanes highDc, lowDc;
  Section lowPass[kSections];  // the boost branch's chain low, the low branch's high
  Section highPass[kSections];
};

}  // namespace
}  // namespace avx2

void ProcessFilterBankRunAvx2(VARNOK_COEFFS& left, VARNOK_COEFFS& right, const StereoLanes* x, StereoLanes* out, int n,
                              const StereoFilterBank::Coefs* const* coefs, const StereoLanes* gainTargets)
{
  avx2::QuadFilterBank bank;
  bank.Load(left, right);
  bank.ProcessRun(x, out, n, coefs, gainTargets);
  bank.Store(left, right);
}
