// Built with AVX2: the two channels' filter banks with four lanes, every
// register holding two independent pieces of work (channels 0 and 1 of each):
// - the boost branch's low-pass chain (low pair) and the low branch's (high
//   pair), section by section: one chain's maths on the same coefficients;
// - the high branch's chain two sections per register, on two frames of the
//   wavefront: sections 1 and 2 in one register (low pair, high pair),
//   sections 4 and 3 in the other, so that its four sections take two
//   registers' work instead of four half-empty ones;
// - the high and the low branch's DC blockers ([x, 2x] in, [high, low] out);
//   the two are the same sum of products (their operand orders differ only in
//   a product, which IEEE multiplication does not mind).
// The follower and the output use the low pair. The steps are the
// one-channel maths (FilterBankSteps) on QuadLanes, in StereoFilterBank's
// wavefront order; between the wavefront's ramps every part of a step has a
// frame, so those steps run without any check.
#include "dsp/FilterBankAvx2.h"

#include "dsp/QuadLanes.h"
#include "dsp/WavefrontSteps.h"

namespace avx2 {
namespace {

using Steps = FilterBankSteps<QuadLanes>;
using Section = FilterSection<QuadLanes>;
using Coefs = StereoFilterBank::Coefs;
constexpr int kSections = Steps::kSections;
constexpr int kOutputLag = StereoFilterBank::kOutputLag;
static_assert(StereoFilterBank::kSectionLag == 1 && kSections == 4, "the pairing below follows this wavefront");

QuadLanes Pair(double left, double right)
{
  return QuadLanes::BothPairs(_mm_set_pd(right, left));
}

// Both pairs hold the stereo value (one load from memory).
QuadLanes Both(const StereoLanes& v)
{
  return QuadLanes::BothPairs(v.v);
}

QuadLanes Pairs(const StereoLanes& low, const StereoLanes& high)
{
  return QuadLanes::FromPairs(low.v, high.v);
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

// A high-pass register's coefficients, each pair its section's; outputScale
// is what the section's sum is multiplied by to hand it on (its norm, or 1
// for the chain's last section, whose sum goes on as it is: x * 1 is x).
struct HighPassPairCoefs
{
  QuadLanes norm, mid, back, invTsq, hpMid, outputScale;
};

HighPassPairCoefs HighPassPair(const Coefs& low, int lowSection, const Coefs& high, int highSection)
{
  const QuadLanes one(1.0);
  auto scale = [&](const Coefs& c, int k) { return k < kSections - 1 ? c.norm[k].v : one.LowPair(); };
  return {Pairs(low.norm[lowSection], high.norm[highSection]),
          Pairs(low.mid, high.mid),
          Pairs(low.back[lowSection], high.back[highSection]),
          Pairs(low.invTsq, high.invTsq),
          Pairs(low.hpMid, high.hpMid),
          QuadLanes::FromPairs(scale(low, lowSection), scale(high, highSection))};
}

// Coefficients and gain targets per frame, as the chain prepares them.
struct PerFrame
{
  const Coefs* const* coefs;
  const StereoLanes* gainTargets;

  const Coefs& At(int frame) const { return *coefs[frame]; }
  QuadLanes Norm(int frame, int k) const { return Both(coefs[frame]->norm[k]); }
  QuadLanes Mid(int frame) const { return Both(coefs[frame]->mid); }
  QuadLanes Back(int frame, int k) const { return Both(coefs[frame]->back[k]); }
  QuadLanes GainTarget(int frame) const { return Both(gainTargets[frame]); }
  // Sections 1 and 2 on frames f1 and f2, sections 4 and 3 on f4 and f3.
  HighPassPairCoefs HighPass12(int f1, int f2) const { return HighPassPair(At(f1), 0, At(f2), 1); }
  HighPassPairCoefs HighPass43(int f4, int f3) const { return HighPassPair(At(f4), 3, At(f3), 2); }
};

// One set of coefficients and one gain target for every frame of the run:
// everything a step needs is formed once.
struct Held
{
  QuadLanes norm[kSections], back[kSections], mid, gainTarget;
  HighPassPairCoefs highPass12, highPass43;

  Held(const Coefs& c, const StereoLanes& target)
    : mid(Both(c.mid)),
      gainTarget(Both(target)),
      highPass12(HighPassPair(c, 0, c, 1)),
      highPass43(HighPassPair(c, 3, c, 2))
  {
    for (int k = 0; k < kSections; ++k)
    {
      norm[k] = Both(c.norm[k]);
      back[k] = Both(c.back[k]);
    }
  }

  QuadLanes Norm(int, int k) const { return norm[k]; }
  QuadLanes Mid(int) const { return mid; }
  QuadLanes Back(int, int k) const { return back[k]; }
  QuadLanes GainTarget(int) const { return gainTarget; }
  const HighPassPairCoefs& HighPass12(int, int) const { return highPass12; }
  const HighPassPairCoefs& HighPass43(int, int) const { return highPass43; }
};

// Lanes of next where keepLow / keepHigh say so are replaced by those of kept.
QuadLanes KeepPairs(QuadLanes next, QuadLanes kept, bool keepLow, bool keepHigh)
{
  if (keepLow && keepHigh) return kept;
  if (keepLow) return {_mm256_blend_pd(next.v, kept.v, 0b0011)};
  if (keepHigh) return {_mm256_blend_pd(next.v, kept.v, 0b1100)};
  return next;
}

class QuadFilterBank
{
public:
  void Load(const VARNOK_COEFFS& left, const VARNOK_COEFFS& right)
  {
    dcPole = Pair(left.dcPole, right.dcPole);
    dcGain = Pair(left.dcGain, right.dcGain);
    prevInputs = QuadLanes::FromPairs(_mm_set_pd(right.prevInput, left.prevInput),
                                      _mm_set_pd(right.prevDoubled, left.prevDoubled));
    envelope = Pair(left.envelope, right.envelope);
    boostGain = Pair(left.boostGain, right.boostGain);
    dc = QuadLanes::FromPairs(_mm_set_pd(right.highDc, left.highDc), _mm_set_pd(right.lowDc, left.lowDc));
    for (int k = 0; k < kSections; ++k)
    {
      const VARNOK_COEFFS::SectionState &fl = left.followChain[k], &fr = right.followChain[k];
      const VARNOK_COEFFS::SectionState &ll = left.lowChain[k], &lr = right.lowChain[k];
      lowPass[k] = {QuadLanes::FromPairs(_mm_set_pd(fr.w1, fl.w1), _mm_set_pd(lr.w1, ll.w1)),
                    QuadLanes::FromPairs(_mm_set_pd(fr.w2, fl.w2), _mm_set_pd(lr.w2, ll.w2))};
    }
    highPass12 = LoadHighPass(left, right, 0, 1);
    highPass43 = LoadHighPass(left, right, 3, 2);
  }

  void Store(VARNOK_COEFFS& left, VARNOK_COEFFS& right) const
  {
    SplitLow(prevInputs, left.prevInput, right.prevInput);
    SplitHigh(prevInputs, left.prevDoubled, right.prevDoubled);
    SplitLow(envelope, left.envelope, right.envelope);
    SplitLow(boostGain, left.boostGain, right.boostGain);
    SplitLow(dc, left.highDc, right.highDc);
    SplitHigh(dc, left.lowDc, right.lowDc);
    for (int k = 0; k < kSections; ++k)
    {
      SplitLow(lowPass[k].w1, left.followChain[k].w1, right.followChain[k].w1);
      SplitLow(lowPass[k].w2, left.followChain[k].w2, right.followChain[k].w2);
      SplitHigh(lowPass[k].w1, left.lowChain[k].w1, right.lowChain[k].w1);
      SplitHigh(lowPass[k].w2, left.lowChain[k].w2, right.lowChain[k].w2);
    }
    StoreHighPass(highPass12, left, right, 0, 1);
    StoreHighPass(highPass43, left, right, 3, 2);
  }

  // Steps 0 .. n + kOutputLag - 1 of the wavefront (StereoFilterBank's):
  // step t runs the DC blockers on frame t, section k + 1 on frame t - 1 - k
  // and the follower and output on frame t - kOutputLag.
  template <class Source>
  void ProcessRun(const StereoLanes* x, StereoLanes* out, int n, const Source& source)
  {
    RunWavefrontSteps(
        n, kOutputLag, [&]<bool kRamp>(int t) __attribute__((always_inline)) { Step<kRamp>(t, x, out, n, source); });
  }

private:
  static Section LoadHighPass(const VARNOK_COEFFS& left, const VARNOK_COEFFS& right, int low, int high)
  {
    const VARNOK_COEFFS::SectionState &ll = left.highChain[low], &lr = right.highChain[low];
    const VARNOK_COEFFS::SectionState &hl = left.highChain[high], &hr = right.highChain[high];
    return {QuadLanes::FromPairs(_mm_set_pd(lr.w1, ll.w1), _mm_set_pd(hr.w1, hl.w1)),
            QuadLanes::FromPairs(_mm_set_pd(lr.w2, ll.w2), _mm_set_pd(hr.w2, hl.w2))};
  }

  static void StoreHighPass(const Section& s, VARNOK_COEFFS& left, VARNOK_COEFFS& right, int low, int high)
  {
    SplitLow(s.w1, left.highChain[low].w1, right.highChain[low].w1);
    SplitLow(s.w2, left.highChain[low].w2, right.highChain[low].w2);
    SplitHigh(s.w1, left.highChain[high].w1, right.highChain[high].w1);
    SplitHigh(s.w2, left.highChain[high].w2, right.highChain[high].w2);
  }

  // A register of two high-pass sections: both advance, then a pair whose
  // frame lies outside the run (ramps only) gets its state back.
  template <bool checked>
  static QuadLanes HighPassPairStep(Section& s, QuadLanes in, const HighPassPairCoefs& c, bool lowIdle, bool highIdle)
  {
    const Section before = s;
    const QuadLanes out = c.outputScale * Steps::HighPassSum(s, in, c.norm, c.mid, c.back, c.invTsq, c.hpMid);
    if (checked && (lowIdle || highIdle))
    {
      s.w1 = KeepPairs(s.w1, before.w1, lowIdle, highIdle);
      s.w2 = KeepPairs(s.w2, before.w2, lowIdle, highIdle);
    }
    return out;
  }

  // checked: a step on a ramp, where parts whose frame lies outside 0 .. n - 1
  // do not run (their coefficients are read from frame 0 or n - 1 and their
  // results dropped).
  template <bool checked, class Source>
  void Step(int t, const StereoLanes* x, StereoLanes* out, int n, const Source& source)
  {
    auto has = [n](int frame) { return !checked || (frame >= 0 && frame < n); };
    auto at = [n](int frame) { return !checked ? frame : frame < 0 ? 0 : frame >= n ? n - 1 : frame; };

    const int last = t - kOutputLag;
    if (has(last))
    {
      const QuadLanes norm4 = source.Norm(at(last), kSections - 1);
      const QuadLanes sums = lowIn[kSections];  // the boost branch's low, the low branch's high
      Steps::Follow(envelope, boostGain, sums, norm4, source.GainTarget(at(last)));
      out[last].v = Steps::Output(highSum, sums.HighPairTwice(), norm4, boostGain, envelope).LowPair();
    }

    for (int section = kSections - 1; section >= 0; --section)
    {
      const int frame = t - StereoFilterBank::kSectionLag - section;
      if (!has(frame)) continue;
      const int f = at(frame);
      const QuadLanes norm = source.Norm(f, section), mid = source.Mid(f), back = source.Back(f, section);
      lowIn[section + 1] =
          Steps::SectionOutput(Steps::LowPassSum(lowPass[section], lowIn[section], norm, mid, back), norm, section);
    }

    // Sections 1 and 2 on frames t - 1 and t - 2, sections 4 and 3 on frames
    // t - 4 and t - 3.
    const QuadLanes out12 = HighPassPairStep<checked>(
        highPass12, highIn12, source.HighPass12(at(t - 1), at(t - 2)), !has(t - 1), !has(t - 2));
    const QuadLanes out43 = HighPassPairStep<checked>(
        highPass43, highIn43, source.HighPass43(at(t - 4), at(t - 3)), !has(t - 4), !has(t - 3));
    highSum = out43;                                // low pair: section 4's sum, for the output of frame t - 4
    highIn43 = QuadLanes::HighPairs(out43, out12);  // section 3's output into 4, section 2's into 3

    if (t < n)
    {
      const QuadLanes xt = QuadLanes::BothPairs(x[t].v);
      const QuadLanes inputs = QuadLanes::LowOfFirstHighOfSecond(xt, xt + xt);  // [x, u]
      dc = Steps::HighDcBlock(dc, inputs, prevInputs, dcPole, dcGain);
      prevInputs = inputs;
      lowIn[0] = QuadLanes::HighPairs(inputs, dc);  // [u, the low branch's DC blocker]
    }
    highIn12 =
        QuadLanes::LowPairs(dc, out12);  // the high branch's DC blocker into section 1, section 1's output into 2
  }

  // Only the low pair of these counts.
  QuadLanes dcPole, dcGain;
  QuadLanes envelope, boostGain;
  QuadLanes prevInputs;        // the previous [x, u]
  QuadLanes dc;                // the DC blockers: the high branch's low, the low branch's high
  Section lowPass[kSections];  // the boost branch's chain low, the low branch's high
  Section highPass12;          // the high branch's section 1 low, section 2 high
  Section highPass43;          // the high branch's section 4 low, section 3 high

  // Values in flight between the steps: each low-pass section's input (the
  // last slot: the chains' sums), the high-pass registers' inputs and
  // section 4's sum.
  QuadLanes lowIn[kSections + 1] = {QuadLanes(0.0), QuadLanes(0.0), QuadLanes(0.0), QuadLanes(0.0), QuadLanes(0.0)};
  QuadLanes highIn12 = QuadLanes(0.0), highIn43 = QuadLanes(0.0), highSum = QuadLanes(0.0);
};

}  // namespace
}  // namespace avx2

void ProcessFilterBankRunAvx2(VARNOK_COEFFS& left, VARNOK_COEFFS& right, const StereoLanes* x, StereoLanes* out, int n,
                              const StereoFilterBank::Coefs* const* coefs, const StereoLanes* gainTargets)
{
  avx2::QuadFilterBank bank;
  bank.Load(left, right);
  bank.ProcessRun(x, out, n, avx2::PerFrame{coefs, gainTargets});
  bank.Store(left, right);
}

void ProcessHeldFilterBankRunAvx2(VARNOK_COEFFS& left, VARNOK_COEFFS& right, const StereoLanes* x, StereoLanes* out,
                                  int n, const StereoFilterBank::Coefs& coefs, const StereoLanes& gainTarget)
{
  avx2::QuadFilterBank bank;
  bank.Load(left, right);
  bank.ProcessRun(x, out, n, avx2::Held(coefs, gainTarget));
  bank.Store(left, right);
}
