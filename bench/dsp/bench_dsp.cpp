// Per-sample cost of the signal-processing blocks. Each benchmark runs a block
// of kBlock samples per iteration and reports the time per sample in the
// "per_sample" counter (seconds, printed with an SI prefix: ns).
#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>

#include "dsp/VARNOK_COEFFS.h"
#include "dsp/halfband/Oversampler.h"
#include "dsp/tapecolor_table.h"

namespace
{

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
  state.counters["per_sample"] = benchmark::Counter(static_cast<double>(kBlock),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                      benchmark::Counter::kInvert);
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

} // namespace

BENCHMARK_MAIN();
