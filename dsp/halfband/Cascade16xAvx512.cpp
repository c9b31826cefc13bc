// Built with AVX-512 (and only this file and its kind): the 16x cascade on
// eight lanes. In the wavefront (Cascade16xWavefront) every step runs each
// up-sampler and the down-sampler of the same stage on different host
// samples, independent of each other, and the two have the same sections
// with the same coefficients. So one register runs both: the up-sampler's
// four lanes (both chains of both channels, as in the AVX2 form: the even
// chain low) in the low half, the down-sampler's four (the odd chain low) in
// the high half, and each of the fifteen calls of a step is one pass through
// the stage's sections. The shaper runs on eight values at a time.
//
// A section's previous input is the previous output of the section before
// it in the same chain (both start at zero, and one's output is the next
// one's input), so only the chain's own previous input and each section's
// previous output are carried; the filters get both arrays back whole.
#include "dsp/halfband/Cascade16xAvx512.h"

#include <utility>

#include "dsp/OctLanes.h"
#include "dsp/WavefrontSteps.h"
#include "dsp/halfband/CascadeStages.h"
#include "dsp/halfband/Cascade16xWavefront.h"
#include "dsp/halfband/Downsampler2x.h"
#include "dsp/halfband/StageProc.h"
#include "dsp/tapecolor_table.h"

namespace halfband {
namespace avx512 {
namespace {

using ::avx512::OctLanes;

constexpr __mmask8 kUpLanes = 0x0F;
constexpr __mmask8 kDownLanes = 0xF0;
constexpr __mmask8 kAllLanes = 0xFF;

template <int N>
struct OctStage
{
  static constexpr int kPairs = (N + 1) / 2;
  // Lanes 0, 1: the up-sampler's section 2m (channels 0, 1); 2, 3: its
  // section 2m + 1; 4, 5: the down-sampler's section 2m + 1; 6, 7: its
  // section 2m.
  static constexpr int Section(int m, int lane)
  {
    const int pair = lane / 2;
    return 2 * m + (pair == 1 || pair == 2 ? 1 : 0);
  }
  // For odd N the last pair holds only the even chain's last section (lanes
  // 0, 1, 6 and 7); the odd chain's lanes pass their value on.
  static constexpr __mmask8 kLastPairSections = 0xC3;

  OctLanes coefs[kPairs];
  OctLanes prevOut[kPairs];
  OctLanes prevInput;  // the value each chain's first section had last

  // The stage's four filters: up left, up right, down left, down right.
  struct Filters
  {
    const Cascade16xFilters::Filter* filter[4];
    const Cascade16xFilters::Filter& Of(int lane) const { return *filter[(lane / 4) * 2 + lane % 2]; }
  };

  // values: one of the filters' arrays (of N entries).
  template <class Values>
  static OctLanes Gather(const Filters& f, Values Cascade16xFilters::Filter::*values, int m)
  {
    alignas(64) double lanes[8];
    for (int lane = 0; lane < 8; ++lane)
    {
      const int j = Section(m, lane);
      lanes[lane] = j < N ? (f.Of(lane).*values)[j] : 0.0;
    }
    return {_mm512_load_pd(lanes)};
  }

  void Load(const Filters& f)
  {
    for (int m = 0; m < kPairs; ++m)
    {
      coefs[m] = Gather(f, &Cascade16xFilters::Filter::coefs, m);
      prevOut[m] = Gather(f, &Cascade16xFilters::Filter::prevOut, m);
    }
    prevInput = Gather(f, &Cascade16xFilters::Filter::prevIn, 0);
  }

  void Store(const Filters& f) const
  {
    for (int m = 0; m < kPairs; ++m)
    {
      alignas(64) double out[8], in[8];
      _mm512_store_pd(out, prevOut[m].v);
      _mm512_store_pd(in, m == 0 ? prevInput.v : prevOut[m - 1].v);
      for (int lane = 0; lane < 8; ++lane)
      {
        const int j = Section(m, lane);
        if (j >= N) continue;
        f.Of(lane).prevOut[j] = out[lane];
        f.Of(lane).prevIn[j] = in[lane];
      }
    }
  }

  // Every chain on v (StageProc::ProcessSection per section); lanes outside
  // `active` compute but keep their state (the edges of a block, where only
  // one of the two filters has a sample).
  template <bool kMasked>
  OctLanes Run(OctLanes v, __mmask8 active)
  {
    OctLanes sectionInput = prevInput;
    if constexpr (kMasked)
      prevInput = OctLanes::Blend(active, prevInput, v);
    else
      prevInput = v;
    for (int m = 0; m < kPairs; ++m)
    {
      const OctLanes previousOutput = prevOut[m];
      OctLanes in = sectionInput, out = previousOutput;
      const OctLanes result = StageProc<OctLanes>::ProcessSection(v, coefs[m], in, out);
      sectionInput = previousOutput;
      if constexpr (kMasked)
        prevOut[m] = OctLanes::Blend(active, previousOutput, result);
      else
        prevOut[m] = result;
      if constexpr (N % 2)
        v = m == kPairs - 1 ? OctLanes::Blend(kLastPairSections, v, result) : result;
      else
        v = result;
    }
    return v;
  }
};

// Downsampler2x::Combine on the lanes, a stage's sections in any of them.
OctLanes Combine(OctLanes odd, OctLanes even)
{
  return Downsampler2x<1, OctLanes>::Combine(odd, even);
}

// The down-samplers' results of two consecutive calls a and b (the odd
// chain's in lanes 4, 5, the even chain's in 6, 7): Combine of each, a's in
// lanes 0, 1 and b's in lanes 2, 3.
__m256d CombineDown(OctLanes a, OctLanes b)
{
  const OctLanes odds = {_mm512_permutex2var_pd(a.v, _mm512_setr_epi64(4, 5, 12, 13, 4, 5, 12, 13), b.v)};
  const OctLanes evens = {_mm512_permutex2var_pd(a.v, _mm512_setr_epi64(6, 7, 14, 15, 6, 7, 14, 15), b.v)};
  return Combine(odds, evens).LowHalf();
}

// One call's input: the up-sampler's sub-sample kSub (0: the earlier) of the
// stage above's result `up`, twice, in the low half; the four lanes kDownHalf
// (0: lanes 0-3, 1: lanes 4-7) of `down` in the high half.
template <int kSub, int kDownHalf>
OctLanes CallInput(OctLanes up, OctLanes down)
{
  constexpr long long u = 2 * kSub, d = 8 + 4 * kDownHalf;
  return {_mm512_permutex2var_pd(up.v, _mm512_setr_epi64(u, u + 1, u, u + 1, d, d + 1, d + 2, d + 3), down.v)};
}

// f.template operator()<i>() for i = 0 .. n - 1, each i a constant.
template <int... i, class F>
void ForEachConstant(std::integer_sequence<int, i...>, F&& f)
{
  (f.template operator()<i>(), ...);
}

class OctCascade16x
{
public:
  void Load(const Cascade16xFilters& l, const Cascade16xFilters& r)
  {
    ForEachStage([&](auto s) __attribute__((always_inline)) {
      StageOf<s>(stages).Load({{&l.up[s], &r.up[s], &l.down[s], &r.down[s]}});
    });
  }

  void Store(const Cascade16xFilters& l, const Cascade16xFilters& r) const
  {
    ForEachStage([&](auto s) __attribute__((always_inline)) {
      StageOf<s>(stages).Store({{&l.up[s], &r.up[s], &l.down[s], &r.down[s]}});
    });
  }

  // Cascade16xWavefront's steps: the first and the last kLastLag of them
  // have stages without a sample (Step<true> leaves those lanes' state as it
  // is), the others run every stage on all lanes.
  void Pipeline(const StereoLanes* in, StereoLanes* out, int n)
  {
    RunWavefrontSteps(
        n, Cascade16xWavefront::kLastLag, [&]<bool kEdge>(int t) __attribute__((always_inline)) {
          Step<kEdge>(in, out, t, n);
        });
  }

private:
  // One step: each stage reads what the step before left in res* and shaped
  // and replaces it. res* hold each stage's call results (up-sampler low, the
  // down-sampler's chains high), shaped[k] the shaper's values for the x16
  // calls 2k (low half) and 2k + 1 (high half).
  template <bool kEdge>
  void Step(const StereoLanes* in, StereoLanes* out, int t, int n)
  {
    using W = Cascade16xWavefront;
    auto has = [n](int sample) { return !kEdge || (sample >= 0 && sample < n); };
    auto lanes = [&](int stage) {
      if constexpr (!kEdge) return kAllLanes;
      return __mmask8((has(t - W::kUpLag[stage]) ? kUpLanes : 0) | (has(t - W::kDownLag[stage]) ? kDownLanes : 0));
    };
    const __mmask8 on2 = lanes(0), on4 = lanes(1), on8 = lanes(2), on16 = lanes(3);
    const bool shapes = has(t - W::kShaperLag);

    OctLanes next16[8], nextShaped[4], next8[4], next4[2];
    if (on16)
      ForEachConstant(std::make_integer_sequence<int, 8>{}, [&]<int i>() {
        next16[i] = StageOf<3>(stages).template Run<kEdge>(CallInput<i % 2, i % 2>(res8[i / 2], shaped[i / 2]), on16);
      });
    if (shapes)
#pragma GCC unroll 4
      for (int k = 0; k < 4; ++k)
        nextShaped[k] =
            ShapeAtPosition(OctLanes::FromHalves(res16[2 * k].LowHalf(), res16[2 * k + 1].LowHalf()), positions[k]);
    if (on8)
      ForEachConstant(std::make_integer_sequence<int, 4>{}, [&]<int j>() {
        const OctLanes down = _mm512_castpd256_pd512(CombineDown(res16[2 * j], res16[2 * j + 1]));
        next8[j] = StageOf<2>(stages).template Run<kEdge>(CallInput<j % 2, 0>(res4[j / 2], down), on8);
      });
    if (on4)
      ForEachConstant(std::make_integer_sequence<int, 2>{}, [&]<int j>() {
        const OctLanes down = _mm512_castpd256_pd512(CombineDown(res8[2 * j], res8[2 * j + 1]));
        next4[j] = StageOf<1>(stages).template Run<kEdge>(CallInput<j, 0>(res2, down), on4);
      });
    if (on2)
    {
      const __m128d sample = has(t) ? in[t].v : _mm_setzero_pd();
      const __m256d up = _mm256_insertf128_pd(_mm256_castpd128_pd256(sample), sample, 1);
      res2 = StageOf<0>(stages).template Run<kEdge>(OctLanes::FromHalves(up, CombineDown(res4[0], res4[1])), on2);
      if (on2 & kDownLanes)
      {
        // The x2 down-sampler's two chains (lanes 4, 5: odd; 6, 7: even).
        const OctLanes even = {_mm512_permutexvar_pd(_mm512_setr_epi64(6, 7, 6, 7, 6, 7, 6, 7), res2.v)};
        out[t - W::kDownLag[0]].v = _mm512_extractf64x2_pd(Combine(res2, even).v, 2);
      }
    }
    if (on4)
      for (int j = 0; j < 2; ++j) res4[j] = next4[j];
    if (on8)
      for (int j = 0; j < 4; ++j) res8[j] = next8[j];
    if (shapes)
      for (int k = 0; k < 4; ++k) shaped[k] = nextShaped[k];
    if (on16)
    {
      for (int i = 0; i < 8; ++i) res16[i] = next16[i];
        // The next step's shaper positions, taken as soon as res16 holds the
        // values, so that the division overlaps the rest of this step.
#pragma GCC unroll 4
      for (int k = 0; k < 4; ++k)
        positions[k] = ShapePosition(OctLanes::FromHalves(res16[2 * k].LowHalf(), res16[2 * k + 1].LowHalf()));
    }
  }

  // Zero before the first step (value-initialised).
  OctLanes res2{}, res4[2]{}, res8[4]{}, res16[8]{}, shaped[4]{}, positions[4]{};

  // Each stage's up- and down-sampler together, x2 first.
  PerStage<OctStage> stages;
};

}  // namespace
}  // namespace avx512

void RunShapedCascade16xAvx512(const Cascade16xFilters& left, const Cascade16xFilters& right, const StereoLanes* in,
                               StereoLanes* out, int n)
{
  avx512::OctCascade16x cascade;
  cascade.Load(left, right);
  cascade.Pipeline(in, out, n);
  cascade.Store(left, right);
}

}  // namespace halfband
