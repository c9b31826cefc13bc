// Built with AVX2 (and only this file and its kind): the 16x cascade on four
// lanes. A half-band stage's two all-pass chains are independent of each
// other, so each stage runs both chains of both channels at once: section
// pair m holds one chain's section in the low pair of lanes and the other
// chain's in the high pair, channel 0 and 1 in each. The up-samplers keep the
// even chain low, so their result is out0 (low) and out1 (high), two
// sub-samples in time order; the down-samplers keep the odd chain low, so
// their input is the earlier sample (low) and the later one (high), just as
// the shaper and the stage above hand them on. The section and the shaper
// are the one-channel maths (StageProc, Shape) on QuadLanes.
#include "dsp/halfband/Cascade16xAvx2.h"

#include "dsp/QuadLanes.h"
#include "dsp/WavefrontSteps.h"
#include "dsp/halfband/CascadeStages.h"
#include "dsp/halfband/Cascade16xWavefront.h"
#include "dsp/halfband/Downsampler2x.h"
#include "dsp/halfband/StageProc.h"
#include "dsp/tapecolor_table.h"

namespace halfband {
namespace avx2 {
namespace {

using ::avx2::QuadLanes;

template <int N, bool kUp>
struct QuadStage
{
  static constexpr int kPairs = (N + 1) / 2;
  // Which chain's sections sit in the low pair: the even one for an
  // up-sampler, the odd one for a down-sampler.
  static constexpr int kLowFirst = kUp ? 0 : 1;

  // Section of pair m in the low and in the high pair; N or more: none
  // (a chain shorter by one, for odd N), and that half passes its value on.
  static constexpr int LowSection(int m) { return 2 * m + kLowFirst; }
  static constexpr int HighSection(int m) { return 2 * m + 1 - kLowFirst; }

  QuadLanes coefs[kPairs];
  // Pair m's outputs on the previous step. A section's input is the output of
  // the section before it in its chain, so what it saw on the previous step is
  // that section's previous output: only the chains' own inputs are kept
  // apart, in prevChainIn.
  QuadLanes prevOut[kPairs];
  QuadLanes prevChainIn;

  void Load(const Cascade16xFilters::Filter& left, const Cascade16xFilters::Filter& right)
  {
    for (int m = 0; m < kPairs; ++m)
    {
      coefs[m] = Lanes(left.coefs, right.coefs, m);
      prevOut[m] = Lanes(left.prevOut, right.prevOut, m);
    }
    prevChainIn = Lanes(left.prevIn, right.prevIn, 0);
  }

  void Store(const Cascade16xFilters::Filter& left, const Cascade16xFilters::Filter& right) const
  {
    for (int m = 0; m < kPairs; ++m)
    {
      Split(prevOut[m], left.prevOut, right.prevOut, m);
      Split(m == 0 ? prevChainIn : prevOut[m - 1], left.prevIn, right.prevIn, m);
    }
  }

  // Both chains on v: StageProc::ProcessChain of each chain's sections.
  QuadLanes Chains(QuadLanes v)
  {
    QuadLanes prevIn = prevChainIn;
    prevChainIn = v;
    for (int m = 0; m < kPairs; ++m)
    {
      const QuadLanes prevInOfNext = prevOut[m];
      const QuadLanes out = StageProc<QuadLanes>::ProcessSection(v, coefs[m], prevIn, prevOut[m]);
      prevIn = prevInOfNext;
      if (LowSection(m) >= N)
        v = QuadLanes::LowOfFirstHighOfSecond(v, out);
      else if (HighSection(m) >= N)
        v = QuadLanes::LowOfFirstHighOfSecond(out, v);
      else
        v = out;
    }
    return v;
  }

  // Upsampler2x::process_sample on one input (both channels): out0 low,
  // out1 high.
  QuadLanes Up(QuadLanes inputTwice) { return Chains(inputTwice); }

  // Downsampler2x::process_sample on the earlier (low) and the later (high)
  // sample; the result in the low pair.
  __m128d Down(QuadLanes earlierLater)
  {
    const QuadLanes chains = Chains(earlierLater);  // the odd chain's result low, the even one's high
    return Downsampler2x<N, QuadLanes>::Combine(chains, chains.HighPairTwice()).LowPair();
  }

  // Down on a, then on b: a's result low, b's high, as the next stage takes
  // them. The two calls' chain results are combined at once, odd with even.
  QuadLanes DownTwice(QuadLanes a, QuadLanes b)
  {
    const QuadLanes chainsA = Chains(a), chainsB = Chains(b);
    return Downsampler2x<N, QuadLanes>::Combine(QuadLanes::LowPairs(chainsA, chainsB),
                                                QuadLanes::HighPairs(chainsA, chainsB));
  }

private:
  // Sections LowSection(m) and HighSection(m) of both channels' arrays of N
  // (zero for a section that is not there).
  static QuadLanes Lanes(const double* l, const double* r, int m)
  {
    const int low = LowSection(m), high = HighSection(m);
    return QuadLanes::FromPairs(low < N ? _mm_set_pd(r[low], l[low]) : _mm_setzero_pd(),
                                high < N ? _mm_set_pd(r[high], l[high]) : _mm_setzero_pd());
  }

  static void Split(QuadLanes q, double* l, double* r, int m)
  {
    const int low = LowSection(m), high = HighSection(m);
    alignas(32) double lanes[4];
    _mm256_store_pd(lanes, q.v);
    if (low < N)
    {
      l[low] = lanes[0];
      r[low] = lanes[1];
    }
    if (high < N)
    {
      l[high] = lanes[2];
      r[high] = lanes[3];
    }
  }
};

class QuadCascade16x
{
public:
  void Load(const Cascade16xFilters& left, const Cascade16xFilters& right)
  {
    ForEachStage([&](auto s) __attribute__((always_inline)) {
      StageOf<s>(up).Load(left.up[s], right.up[s]);
      StageOf<s>(down).Load(left.down[s], right.down[s]);
    });
  }

  void Store(const Cascade16xFilters& left, const Cascade16xFilters& right) const
  {
    ForEachStage([&](auto s) __attribute__((always_inline)) {
      StageOf<s>(up).Store(left.up[s], right.up[s]);
      StageOf<s>(down).Store(left.down[s], right.down[s]);
    });
  }

  // Cascade16xWavefront's order; each QuadLanes below holds two consecutive
  // values (channels 0 and 1 of each), the earlier in the low pair.
  void Pipeline(const StereoLanes* in, StereoLanes* out, int n)
  {
    // Zeroed only to keep the compiler from reasoning about the steps that
    // read a buffer before it is first written: those steps are skipped.
    Buffers b{};

    // Between the wavefront's ramps every stage has a sample; the ramp steps
    // check which stages have one.
    auto has = [n](int sample) { return sample >= 0 && sample < n; };
    auto always = [](int) { return true; };
    RunWavefrontSteps(
        n, Cascade16xWavefront::kLastLag, [&]<bool kRamp>(int t) __attribute__((always_inline)) {
          if constexpr (kRamp)
            Step(b, in, out, t, has);
          else
            Step(b, in, out, t, always);
        });
  }

private:
  struct Buffers
  {
    QuadLanes up2Out, up4Out[2], up8Out[4], up16Out[8], shaped[8], down16Out[4], down8Out[2], down4Out;
    // ShapePosition of each up16Out, taken as soon as it is written so that
    // the shaper's division overlaps the rest of the step.
    QuadLanes positions[8];
  };

  // Step t of the wavefront; has(sample) tells whether a stage that is at
  // that host sample runs. Within a step each stage reads what the stage
  // before it wrote in the previous step, so the last stages go first. The
  // x16 stages and the shaper work on separate sub-samples, so they go
  // together, two sub-samples at a time: down16 reads shaped[k] before the
  // shaper overwrites it, which reads up16Out[k] before up16 does.
  template <class Has>
  void Step(Buffers& b, const StereoLanes* in, StereoLanes* out, int t, Has has)
  {
    using W = Cascade16xWavefront;
    if (has(t - W::kDownLag[0])) out[t - W::kDownLag[0]].v = StageOf<0>(down).Down(b.down4Out);
    if (has(t - W::kDownLag[1])) b.down4Out = StageOf<1>(down).DownTwice(b.down8Out[0], b.down8Out[1]);
    if (has(t - W::kDownLag[2]))
      for (int k = 0; k < 2; ++k)
        b.down8Out[k] = StageOf<2>(down).DownTwice(b.down16Out[2 * k], b.down16Out[2 * k + 1]);
    const bool down16Runs = has(t - W::kDownLag[3]), shaperRuns = has(t - W::kShaperLag),
               up16Runs = has(t - W::kUpLag[3]);
    // Unrolled, the x16 stages' state stays in registers across the pairs.
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k)
    {
      if (down16Runs) b.down16Out[k] = StageOf<3>(down).DownTwice(b.shaped[2 * k], b.shaped[2 * k + 1]);
      if (shaperRuns)
      {
        b.shaped[2 * k] = ShapeAtPosition(b.up16Out[2 * k], b.positions[2 * k]);
        b.shaped[2 * k + 1] = ShapeAtPosition(b.up16Out[2 * k + 1], b.positions[2 * k + 1]);
      }
      if (up16Runs)
      {
        b.up16Out[2 * k] = StageOf<3>(up).Up(b.up8Out[k].LowPairTwice());
        b.up16Out[2 * k + 1] = StageOf<3>(up).Up(b.up8Out[k].HighPairTwice());
        b.positions[2 * k] = ShapePosition(b.up16Out[2 * k]);
        b.positions[2 * k + 1] = ShapePosition(b.up16Out[2 * k + 1]);
      }
    }
    if (has(t - W::kUpLag[2]))
      for (int k = 0; k < 2; ++k)
      {
        b.up8Out[2 * k] = StageOf<2>(up).Up(b.up4Out[k].LowPairTwice());
        b.up8Out[2 * k + 1] = StageOf<2>(up).Up(b.up4Out[k].HighPairTwice());
      }
    if (has(t - W::kUpLag[1]))
    {
      b.up4Out[0] = StageOf<1>(up).Up(b.up2Out.LowPairTwice());
      b.up4Out[1] = StageOf<1>(up).Up(b.up2Out.HighPairTwice());
    }
    if (has(t - W::kUpLag[0])) b.up2Out = StageOf<0>(up).Up(QuadLanes::BothPairs(in[t].v));
  }

  template <int N>
  using UpStage = QuadStage<N, true>;
  template <int N>
  using DownStage = QuadStage<N, false>;
  PerStage<UpStage> up;
  PerStage<DownStage> down;
};

}  // namespace
}  // namespace avx2

void RunShapedCascade16xAvx2(const Cascade16xFilters& left, const Cascade16xFilters& right, const StereoLanes* in,
                             StereoLanes* out, int n)
{
  avx2::QuadCascade16x cascade;
  cascade.Load(left, right);
  cascade.Pipeline(in, out, n);
  cascade.Store(left, right);
}

}  // namespace halfband
