// Cost of the signal-processing blocks. Each per-sample benchmark runs a block
// of kBlock samples (or stereo frames, for the two-lane forms the channel
// chain uses) per iteration and reports the time per sample in the
// "per_sample" counter (seconds, printed with an SI prefix: ns); the time of
// one iteration is the cost of a kBlock block. The per-block pieces (rate
// constants, the corner coefficients, the cascade's state check) are timed
// per call.
#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>

#include "dsp/LaneSet.h"
#include "dsp/StereoFilterBank.h"
#include "dsp/StereoLanes.h"
#include "dsp/StereoShaper.h"
#include "dsp/VARNOK_COEFFS.h"
#include "dsp/halfband/Cascade16xFilters.h"
#include "dsp/halfband/Oversampler.h"
#include "dsp/halfband/StereoCascade.h"
#include "dsp/tapecolor_table.h"

namespace {

constexpr int kBlock = 1024;

// Programme-like input: a few sines plus a slow swell, spanning the shaper's
// linear and saturating regions.
std::vector<double> MakeInput(double peak)
{
  std::vector<double> in(kBlock);
  for (int i = 0; i < kBlock; ++i)
    in[i] = peak * (0.6 * std::sin(0.031 * i) + 0.3 * std::sin(0.27 * i) + 0.1 * std::sin(1.3 * i)) *
            (0.5 + 0.5 * std::sin(0.006 * i));
  return in;
}

void ReportPerSample(benchmark::State& state)
{
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kBlock);
  state.counters["per_sample"] = benchmark::Counter(
      static_cast<double>(kBlock), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ShapeSample(benchmark::State& state)
{
  const std::vector<double> in = MakeInput(4.0);
  for (auto _ : state)
  {
    double sum = 0.0;
    for (double x : in) sum += ShapeSample(x);
    benchmark::DoNotOptimize(sum);
  }
  ReportPerSample(state);
}
BENCHMARK(BM_ShapeSample);

// The plug-in's oversampled path: 16x (factor 4) with the shaper in the middle;
// one host sample per Process call.
void BM_OverSamplerShaper16x(benchmark::State& state)
{
  const std::vector<double> in = MakeInput(4.0);
  OverSampler<double> os(OverSampler<double>::kFactor1x, true, 1);
  os.SetFactor(OverSampler<double>::kFactor16x);
  for (auto _ : state)
  {
    double sum = 0.0;
    for (double x : in) sum += os.Process(x, ShapeSampleFn{});
    benchmark::DoNotOptimize(sum);
  }
  ReportPerSample(state);
}
BENCHMARK(BM_OverSamplerShaper16x);

void BM_FilterBankProcess(benchmark::State& state)
{
  const std::vector<double> in = MakeInput(0.4);
  VARNOK_COEFFS bank;
  bank.Calc(44100.0);
  for (auto _ : state)
  {
    double sum = 0.0;
    for (double x : in) sum += bank.Process(x, 60.0, -16.0);
    benchmark::DoNotOptimize(sum);
  }
  ReportPerSample(state);
}
BENCHMARK(BM_FilterBankProcess);

// As the channel chain calls it: Calc before every Process.
void BM_FilterBankCalcAndProcess(benchmark::State& state)
{
  const std::vector<double> in = MakeInput(0.4);
  VARNOK_COEFFS bank;
  for (auto _ : state)
  {
    double sum = 0.0;
    for (double x : in)
    {
      bank.Calc(44100.0);
      sum += bank.Process(x, 60.0, -16.0);
    }
    benchmark::DoNotOptimize(sum);
  }
  ReportPerSample(state);
}
BENCHMARK(BM_FilterBankCalcAndProcess);

// Stereo input as the channel chain holds it: one StereoLanes per frame.
std::vector<StereoLanes> MakeStereoInput(double peak)
{
  const std::vector<double> in = MakeInput(peak);
  std::vector<StereoLanes> stereo(kBlock);
  for (int i = 0; i < kBlock; ++i) stereo[i] = StereoLanes::Make(in[i], -0.7 * in[kBlock - 1 - i]);
  return stereo;
}

// Both channels' shaping at once.
void BM_ShapeLanes(benchmark::State& state)
{
  const std::vector<StereoLanes> in = MakeStereoInput(4.0);
  for (auto _ : state)
  {
    StereoLanes sum = StereoLanes::Splat(0.0);
    for (const StereoLanes& x : in) sum = sum + ShapeLanes(x);
    benchmark::DoNotOptimize(sum);
  }
  ReportPerSample(state);
}
BENCHMARK(BM_ShapeLanes);

struct IdentityLanesFn
{
  StereoLanes operator()(StereoLanes y) const { return y; }
};

// Both channels' 16x cascades, per stereo frame: with the shaper, and with
// the identity (the half-band filters alone).
template <class F>
void BM_StereoCascade16x(benchmark::State& state)
{
  const std::vector<StereoLanes> in = MakeStereoInput(4.0);
  std::vector<StereoLanes> out(kBlock);
  OverSampler<double> left(OverSampler<double>::kFactor16x, true, 1);
  OverSampler<double> right(OverSampler<double>::kFactor16x, true, 1);
  for (auto _ : state)
  {
    halfband::StereoCascade16x::Run(halfband::Cascade16xFilters::Of(left),
                                    halfband::Cascade16xFilters::Of(right),
                                    in.data(),
                                    out.data(),
                                    kBlock,
                                    F{});
    benchmark::DoNotOptimize(out.data());
  }
  ReportPerSample(state);
}
BENCHMARK_TEMPLATE(BM_StereoCascade16x, ShapeLanesFn);
BENCHMARK_TEMPLATE(BM_StereoCascade16x, IdentityLanesFn);

// The same with the shaper on four lanes (AVX2) or eight (AVX-512), beside
// BM_StereoCascade16x<ShapeLanesFn>: the lane set's entry point.
template <LaneSet lanes>
void BM_ShapedCascade16xOn(benchmark::State& state)
{
  if (!LaneSetRuns(lanes)) return state.SkipWithError("the CPU lacks the lane set");
  const ShapedCascade16xRun run = LaneFormsOf(lanes).shapedCascade16x;
  const std::vector<StereoLanes> in = MakeStereoInput(4.0);
  std::vector<StereoLanes> out(kBlock);
  OverSampler<double> left(OverSampler<double>::kFactor16x, true, 1);
  OverSampler<double> right(OverSampler<double>::kFactor16x, true, 1);
  for (auto _ : state)
  {
    run(halfband::Cascade16xFilters::Of(left), halfband::Cascade16xFilters::Of(right), in.data(), out.data(), kBlock);
    benchmark::DoNotOptimize(out.data());
  }
  ReportPerSample(state);
}
BENCHMARK_TEMPLATE(BM_ShapedCascade16xOn, LaneSet::kAvx2)->Name("BM_ShapedCascade16xAvx2");
BENCHMARK_TEMPLATE(BM_ShapedCascade16xOn, LaneSet::kAvx512)->Name("BM_ShapedCascade16xAvx512");

// The 1x shaper several frames at a time (the lane set's entry point),
// beside BM_ShapeLanes.
template <LaneSet lanes>
void BM_ShapeFramesOn(benchmark::State& state)
{
  if (!LaneSetRuns(lanes)) return state.SkipWithError("the CPU lacks the lane set");
  const ShapeFramesRun run = LaneFormsOf(lanes).shapeFrames;
  const std::vector<StereoLanes> in = MakeStereoInput(4.0);
  std::vector<StereoLanes> out(kBlock);
  for (auto _ : state)
  {
    run(in.data(), out.data(), kBlock);
    benchmark::DoNotOptimize(out.data());
  }
  ReportPerSample(state);
}
BENCHMARK_TEMPLATE(BM_ShapeFramesOn, LaneSet::kAvx2)->Name("BM_ShapeFramesAvx2");
BENCHMARK_TEMPLATE(BM_ShapeFramesOn, LaneSet::kAvx512)->Name("BM_ShapeFramesAvx512");

// Both channels' filter banks with the coefficients kept (parameters at
// rest), per stereo frame, run as the channel chain runs them: run(left,
// right, in, out, n, coefs, gain targets).
template <class Run>
void RunFilterBanks(benchmark::State& state, Run run)
{
  const std::vector<StereoLanes> in = MakeStereoInput(0.4);
  std::vector<StereoLanes> out(kBlock);
  VARNOK_COEFFS left, right;
  left.Calc(48000.0);
  right.Calc(48000.0);
  const StereoFilterBank::Coefs c = StereoFilterBank::CornerCoefs(left, right, 60.0, 60.0);
  const std::vector<const StereoFilterBank::Coefs*> coefs(kBlock, &c);
  const std::vector<StereoLanes> gains(kBlock, StereoLanes::Splat(VARNOK_COEFFS::GainTarget(-16.0)));
  for (auto _ : state)
  {
    run(left, right, in.data(), out.data(), kBlock, coefs.data(), gains.data());
    benchmark::DoNotOptimize(out.data());
  }
  ReportPerSample(state);
}

void BM_StereoFilterBankRun(benchmark::State& state)
{
  StereoFilterBank bank;
  RunFilterBanks(state, [&bank](VARNOK_COEFFS& left, VARNOK_COEFFS& right, auto... run) {
    bank.Load(left, right);
    bank.ProcessRun(run...);
    bank.Store(left, right);
  });
}
BENCHMARK(BM_StereoFilterBankRun);

// The same with the one set of coefficients and gain target handed over
// once, as the chain does while the parameters rest.
void BM_HeldStereoFilterBankRun(benchmark::State& state)
{
  StereoFilterBank bank;
  RunFilterBanks(state,
                 [&bank](VARNOK_COEFFS& left,
                         VARNOK_COEFFS& right,
                         const StereoLanes* in,
                         StereoLanes* out,
                         int n,
                         const StereoFilterBank::Coefs* const* coefs,
                         const StereoLanes* gains) {
                   bank.Load(left, right);
                   bank.ProcessHeldRun(in, out, n, *coefs[0], gains[0]);
                   bank.Store(left, right);
                 });
}
BENCHMARK(BM_HeldStereoFilterBankRun);

// The same on four lanes (AVX2) or eight (AVX-512), the lane set's entry
// points; and with the one set of coefficients and gain target handed over
// once, as the chain does while the parameters rest.
template <LaneSet lanes>
void BM_FilterBankRunOn(benchmark::State& state)
{
  if (!LaneSetRuns(lanes)) return state.SkipWithError("the CPU lacks the lane set");
  RunFilterBanks(state, LaneFormsOf(lanes).filterBank);
}

template <LaneSet lanes>
void BM_HeldFilterBankRunOn(benchmark::State& state)
{
  if (!LaneSetRuns(lanes)) return state.SkipWithError("the CPU lacks the lane set");
  const HeldFilterBankRun held = LaneFormsOf(lanes).heldFilterBank;
  RunFilterBanks(state,
                 [held](VARNOK_COEFFS& left,
                        VARNOK_COEFFS& right,
                        const StereoLanes* in,
                        StereoLanes* out,
                        int n,
                        const StereoFilterBank::Coefs* const* coefs,
                        const StereoLanes* gains) { held(left, right, in, out, n, *coefs[0], gains[0]); });
}
BENCHMARK_TEMPLATE(BM_FilterBankRunOn, LaneSet::kAvx2)->Name("BM_FilterBankRunAvx2");
BENCHMARK_TEMPLATE(BM_HeldFilterBankRunOn, LaneSet::kAvx2)->Name("BM_HeldFilterBankRunAvx2");
BENCHMARK_TEMPLATE(BM_FilterBankRunOn, LaneSet::kAvx512)->Name("BM_FilterBankRunAvx512");
BENCHMARK_TEMPLATE(BM_HeldFilterBankRunOn, LaneSet::kAvx512)->Name("BM_HeldFilterBankRunAvx512");

// Per call: the corner coefficients of one channel, and of both channels at
// once (one tangent each, the divisions on both lanes).
void BM_CornerCoefs(benchmark::State& state)
{
  VARNOK_COEFFS bank;
  bank.Calc(48000.0);
  double f = 60.0;
  for (auto _ : state)
  {
    VARNOK_COEFFS::ChainCoefs c = bank.CornerCoefs(f);
    benchmark::DoNotOptimize(c);
    f = f < 180.0 ? f + 0.001 : 60.0;
  }
}
BENCHMARK(BM_CornerCoefs);

void BM_StereoCornerCoefs(benchmark::State& state)
{
  VARNOK_COEFFS left, right;
  left.Calc(48000.0);
  right.Calc(48000.0);
  double f = 60.0;
  for (auto _ : state)
  {
    StereoFilterBank::Coefs c = StereoFilterBank::CornerCoefs(left, right, f, f + 0.0001);
    benchmark::DoNotOptimize(c);
    f = f < 180.0 ? f + 0.001 : 60.0;
  }
}
BENCHMARK(BM_StereoCornerCoefs);

// Per call: the rate constants (once per rate change in the chain) and the
// end-of-block check of a cascade's state.
void BM_FilterBankCalc(benchmark::State& state)
{
  VARNOK_COEFFS bank;
  double rate = 48000.0;
  for (auto _ : state)
  {
    bank.Calc(rate);
    benchmark::DoNotOptimize(bank.dcPole);
  }
}
BENCHMARK(BM_FilterBankCalc);

void BM_OverSamplerStateCheck(benchmark::State& state)
{
  OverSampler<double> os(OverSampler<double>::kFactor16x, true, 1);
  for (auto _ : state) benchmark::DoNotOptimize(os.ClearNonFiniteState());
}
BENCHMARK(BM_OverSamplerStateCheck);

}  // namespace

BENCHMARK_MAIN();
