// Built with AVX-512: the two channels' filter banks on eight lanes, one
// register per chain: lane pair k holds section k + 1 of channels 0 and 1,
// and a step is one pass of the section maths over the register, each pair
// on its own frame. The order is a wavefront like StereoFilterBank's (every
// filter still sees its frames in time order), with section k + 1 on frame
// t - 1 - 2k in step t: what a section hands on moves up one pair (one
// permute, which also brings in the chain's new input) and is taken in two
// steps later, so the permute's latency is not added to each step's longest
// chain of dependent operations. The last pair's sum goes to the follower
// and the output, which work on the top pair of their registers. The boost
// and low chains are the low-pass maths, the high chain the high-pass maths:
// each register carries a single kind. The DC blockers run on [x, u] (the
// high and the low branch's blocker are the same sum of products, their
// operand orders differing only in a product). The steps are the
// one-channel maths (FilterBankSteps) on OctLanes; between the wavefront's
// ramps every pair has a frame, so those steps run without any check.
#include "dsp/FilterBankAvx512.h"

#include "dsp/OctLanes.h"
#include "dsp/WavefrontSteps.h"

namespace avx512 {
namespace {

using Steps = FilterBankSteps<OctLanes>;
using Section = FilterSection<OctLanes>;
using Coefs = StereoFilterBank::Coefs;
constexpr int kSections = Steps::kSections;
// Section k + 1 runs on frame t - kFirstLag - kLag * k in step t, the
// follower and output on frame t - kOutputLag.
constexpr int kFirstLag = 1;
constexpr int kLag = 2;
constexpr int kOutputLag = kFirstLag + kLag * (kSections - 1) + 1;
static_assert(kSections == 4, "one lane pair per section");

constexpr __mmask8 kLastPair = 0xC0;

// Lane pair k holds the pair at(k)[0..1]; at(k) points at eight doubles, of
// which lanes 2k and 2k + 1 are taken. (Whole loads and blends: merging
// masked loads cost more.)
template <class At>
OctLanes PairsFrom(At at)
{
  const __m512d low = _mm512_mask_blend_pd(0x0C, _mm512_loadu_pd(at(0)), _mm512_loadu_pd(at(1)));
  const __m512d high = _mm512_mask_blend_pd(0xC0, _mm512_loadu_pd(at(2)), _mm512_loadu_pd(at(3)));
  return {_mm512_mask_blend_pd(0xF0, low, high)};
}

// Lane pair k holds value(k), a stereo pair. Pairs 1 and 3 are broadcast
// into their lanes with merge masking rather than blended in: GCC 12 turns a
// blend that takes its unmasked lanes from a 128-bit broadcast into an
// insert it cannot print for most masks (an internal error at -O1 and -O2
// once a sanitizer changes the inlining).
template <class Value>
OctLanes PairsOf(Value value)
{
  auto all = [](__m128d pair) { return _mm512_maskz_broadcast_f64x2(0xFF, pair); };
  const __m512d low = _mm512_mask_broadcast_f64x2(all(value(0)), 0x0C, value(1));
  const __m512d high = _mm512_mask_broadcast_f64x2(all(value(2)), 0xC0, value(3));
  return {_mm512_mask_blend_pd(0xF0, low, high)};
}

// Every lane pair holds pair. (The zero-masking form with every lane set:
// GCC 12's plain broadcast starts from an "undefined" register it then warns
// about.)
OctLanes AllPairs(__m128d pair)
{
  return {_mm512_maskz_broadcast_f64x2(0xFF, pair)};
}

OctLanes AllPairs(const StereoLanes& v)
{
  return AllPairs(v.v);
}

const double* Doubles(const StereoLanes* v)
{
  return reinterpret_cast<const double*>(v);
}

// The coefficients of one step's sections, pair k those of section k + 1 on
// its frame; outputScale is what a section's sum is multiplied by to hand it
// on (its norm, or 1 for the last section, whose sum goes on as it is: x * 1
// is x).
struct SectionCoefs
{
  OctLanes norm, back, mid, invTsq, hpMid, outputScale;
};

// frames[k]: the frame whose coefficients section k + 1 takes. Inlined into
// each step: a call per step would return the registers through memory.
[[gnu::always_inline]] inline SectionCoefs SectionsOn(const Coefs* const frames[kSections])
{
  SectionCoefs c;
  c.norm = PairsFrom([frames](int k) { return Doubles(frames[k]->norm); });
  c.back = PairsFrom([frames](int k) { return Doubles(frames[k]->back); });
  c.mid = PairsOf([frames](int k) { return frames[k]->mid.v; });
  c.invTsq = PairsOf([frames](int k) { return frames[k]->invTsq.v; });
  c.hpMid = PairsOf([frames](int k) { return frames[k]->hpMid.v; });
  c.outputScale = OctLanes::Blend(kLastPair, c.norm, OctLanes(1.0));
  return c;
}

// Coefficients and gain targets per frame, as the chain prepares them.
struct PerFrame
{
  const Coefs* const* coefs;
  const StereoLanes* gainTargets;

  SectionCoefs Sections(const int frames[kSections]) const
  {
    const Coefs* const of[kSections] = {coefs[frames[0]], coefs[frames[1]], coefs[frames[2]], coefs[frames[3]]};
    return SectionsOn(of);
  }
  OctLanes Norm4(int frame) const { return AllPairs(coefs[frame]->norm[kSections - 1]); }
  OctLanes GainTarget(int frame) const { return AllPairs(gainTargets[frame]); }
};

// One set of coefficients and one gain target for every frame of the run:
// everything a step needs is formed once.
struct Held
{
  SectionCoefs sections;
  OctLanes norm4, gainTarget;

  Held(const Coefs& c, const StereoLanes& target) : norm4(AllPairs(c.norm[kSections - 1])), gainTarget(AllPairs(target))
  {
    const Coefs* const of[kSections] = {&c, &c, &c, &c};
    sections = SectionsOn(of);
  }

  const SectionCoefs& Sections(const int*) const { return sections; }
  OctLanes Norm4(int) const { return norm4; }
  OctLanes GainTarget(int) const { return gainTarget; }
};

// Lanes 0 and 1 from src's lanes first and first + 1, lanes 2 to 7 from
// lanes 0 to 5 of handedOn: each section's input for the next step.
OctLanes ShiftIn(OctLanes handedOn, OctLanes src, int first)
{
  const __m512i index = _mm512_set_epi64(5, 4, 3, 2, 1, 0, 9 + first, 8 + first);
  return {_mm512_permutex2var_pd(handedOn.v, index, src.v)};
}

// Everything inlined into the entry points, so that the bank stays a local
// object whose address is never taken: a SIMD store may alias anything, and
// every output store would otherwise send the state through memory.
class OctFilterBank
{
public:
  [[gnu::always_inline]] void Load(const VARNOK_COEFFS& left, const VARNOK_COEFFS& right)
  {
    dcPole = Both(left.dcPole, right.dcPole);
    dcGain = Both(left.dcGain, right.dcGain);
    envelope = Both(left.envelope, right.envelope);
    boostGain = Both(left.boostGain, right.boostGain);
    prevInputs = Lanes({left.prevInput,
                        right.prevInput,
                        left.prevDoubled,
                        right.prevDoubled,
                        left.prevInput,
                        right.prevInput,
                        left.prevDoubled,
                        right.prevDoubled});
    dc =
        Lanes({left.highDc, right.highDc, left.lowDc, right.lowDc, left.highDc, right.highDc, left.lowDc, right.lowDc});
    follow = LoadChain(left.followChain, right.followChain);
    high = LoadChain(left.highChain, right.highChain);
    low = LoadChain(left.lowChain, right.lowChain);
  }

  [[gnu::always_inline]] void Store(VARNOK_COEFFS& left, VARNOK_COEFFS& right) const
  {
    alignas(64) double lanes[8];
    _mm512_store_pd(lanes, prevInputs.v);
    left.prevInput = lanes[0];
    right.prevInput = lanes[1];
    left.prevDoubled = lanes[2];
    right.prevDoubled = lanes[3];
    _mm512_store_pd(lanes, dc.v);
    left.highDc = lanes[0];
    right.highDc = lanes[1];
    left.lowDc = lanes[2];
    right.lowDc = lanes[3];
    _mm512_store_pd(lanes, envelope.v);
    left.envelope = lanes[6];
    right.envelope = lanes[7];
    _mm512_store_pd(lanes, boostGain.v);
    left.boostGain = lanes[6];
    right.boostGain = lanes[7];
    StoreChain(follow, left.followChain, right.followChain);
    StoreChain(high, left.highChain, right.highChain);
    StoreChain(low, left.lowChain, right.lowChain);
  }

  // Steps 0 .. n + kOutputLag - 1 of the wavefront: step t runs the DC
  // blockers on frame t, section k + 1 on frame t - kFirstLag - kLag * k and
  // the follower and output on frame t - kOutputLag.
  template <class Source>
  [[gnu::always_inline]] void ProcessRun(const StereoLanes* x, StereoLanes* out, int n, const Source& source)
  {
    RunWavefrontSteps(
        n, kOutputLag, [&]<bool kRamp>(int t) __attribute__((always_inline)) { Step<kRamp>(t, x, out, n, source); });
  }

private:
  using SectionState = VARNOK_COEFFS::SectionState;

  static OctLanes Lanes(const double (&values)[8]) { return {_mm512_loadu_pd(values)}; }

  static OctLanes Both(double left, double right) { return AllPairs(_mm_set_pd(right, left)); }

  static Section LoadChain(const SectionState (&left)[kSections], const SectionState (&right)[kSections])
  {
    return {
        Lanes({left[0].w1, right[0].w1, left[1].w1, right[1].w1, left[2].w1, right[2].w1, left[3].w1, right[3].w1}),
        Lanes({left[0].w2, right[0].w2, left[1].w2, right[1].w2, left[2].w2, right[2].w2, left[3].w2, right[3].w2})};
  }

  static void StoreChain(const Section& s, SectionState (&left)[kSections], SectionState (&right)[kSections])
  {
    alignas(64) double w1[8], w2[8];
    _mm512_store_pd(w1, s.w1.v);
    _mm512_store_pd(w2, s.w2.v);
    for (int k = 0; k < kSections; ++k)
    {
      left[k] = {w1[2 * k], w2[2 * k]};
      right[k] = {w1[2 * k + 1], w2[2 * k + 1]};
    }
  }

  // A chain's sections advance; on a ramp, pairs whose frame lies outside
  // the run (not in active) get their state back.
  template <bool checked>
  static void KeepIdle(Section& s, const Section& before, __mmask8 active)
  {
    if (!checked) return;
    s.w1 = OctLanes::Blend(active, before.w1, s.w1);
    s.w2 = OctLanes::Blend(active, before.w2, s.w2);
  }

  // checked: a step on a ramp, where parts whose frame lies outside 0 .. n - 1
  // do not run (their coefficients are read from frame 0 or n - 1 and their
  // results dropped).
  template <bool checked, class Source>
  [[gnu::always_inline]] void Step(int t, const StereoLanes* x, StereoLanes* out, int n, const Source& source)
  {
    auto has = [n](int frame) { return !checked || (frame >= 0 && frame < n); };
    auto at = [n](int frame) { return !checked ? frame : frame < 0 ? 0 : frame >= n ? n - 1 : frame; };

    const int last = t - kOutputLag;
    if (has(last))
    {
      const OctLanes norm4 = source.Norm4(at(last));
      Steps::Follow(envelope, boostGain, followOut[0], norm4, source.GainTarget(at(last)));
      out[last].v = _mm512_extractf64x2_pd(Steps::Output(highOut[0], lowOut[0], norm4, boostGain, envelope).v, 3);
    }

    int frames[kSections];
    __mmask8 active = 0;
    for (int k = 0; k < kSections; ++k)
    {
      const int frame = t - kFirstLag - kLag * k;
      frames[k] = at(frame);
      if (has(frame)) active = static_cast<__mmask8>(active | (0x03 << (2 * k)));
    }
    const auto& c = source.Sections(frames);

    // Each chain's input: the low branch's blocker (lanes 2, 3 of dc), the
    // high branch's (lanes 0, 1), u (lanes 2, 3 of the previous inputs).
    const OctLanes followIn = ShiftIn(followOut[kLag - 1], prevInputs, 2);
    const OctLanes highIn = ShiftIn(highOut[kLag - 1], dc, 0);
    const OctLanes lowIn = ShiftIn(lowOut[kLag - 1], dc, 2);
    for (int i = kLag - 1; i > 0; --i)
    {
      followOut[i] = followOut[i - 1];
      highOut[i] = highOut[i - 1];
      lowOut[i] = lowOut[i - 1];
    }

    const Section followBefore = follow, highBefore = high, lowBefore = low;
    followOut[0] = c.outputScale * Steps::LowPassSum(follow, followIn, c.norm, c.mid, c.back);
    highOut[0] = c.outputScale * Steps::HighPassSum(high, highIn, c.norm, c.mid, c.back, c.invTsq, c.hpMid);
    lowOut[0] = c.outputScale * Steps::LowPassSum(low, lowIn, c.norm, c.mid, c.back);
    KeepIdle<checked>(follow, followBefore, active);
    KeepIdle<checked>(high, highBefore, active);
    KeepIdle<checked>(low, lowBefore, active);

    if (t < n)
    {
      const OctLanes xt = AllPairs(x[t]);
      const OctLanes inputs = OctLanes::Blend(0xCC, xt, xt + xt);  // [x, u, x, u]
      dc = Steps::HighDcBlock(dc, inputs, prevInputs, dcPole, dcGain);
      prevInputs = inputs;
    }
  }

  // The same stereo pair in every lane pair.
  OctLanes dcPole, dcGain;
  // Only the last pair of these counts.
  OctLanes envelope, boostGain;
  OctLanes prevInputs;  // the previous [x, u, x, u]
  OctLanes dc;          // the DC blockers: [high, low, high, low]
  Section follow, high, low;

  // What each chain's sections handed on in the last kLag steps, the latest
  // first: pairs 0 to 2 the next section's input, pair 3 the chain's sum.
  OctLanes followOut[kLag] = {OctLanes(0.0), OctLanes(0.0)};
  OctLanes highOut[kLag] = {OctLanes(0.0), OctLanes(0.0)};
  OctLanes lowOut[kLag] = {OctLanes(0.0), OctLanes(0.0)};
};

}  // namespace
}  // namespace avx512

void ProcessFilterBankRunAvx512(VARNOK_COEFFS& left, VARNOK_COEFFS& right, const StereoLanes* x, StereoLanes* out,
                                int n, const StereoFilterBank::Coefs* const* coefs, const StereoLanes* gainTargets)
{
  avx512::OctFilterBank bank;
  bank.Load(left, right);
  bank.ProcessRun(x, out, n, avx512::PerFrame{coefs, gainTargets});
  bank.Store(left, right);
}

void ProcessHeldFilterBankRunAvx512(VARNOK_COEFFS& left, VARNOK_COEFFS& right, const StereoLanes* x, StereoLanes* out,
                                    int n, const StereoFilterBank::Coefs& coefs, const StereoLanes& gainTarget)
{
  avx512::OctFilterBank bank;
  bank.Load(left, right);
  bank.ProcessRun(x, out, n, avx512::Held(coefs, gainTarget));
  bank.Store(left, right);
}
