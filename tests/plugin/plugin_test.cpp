// The VARNOK plug-in: its definition (identity, parameters, default preset,
// channel layouts) and its sound through the host's process call.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <vector>

#include "plugin/VARNOK/VARNOKVST3.h"
#include "tests/framework/vst3/FakeHost.h"

using namespace Steinberg;
using namespace Steinberg::Vst;
using fakehost::Block;
using fakehost::ParamChanges;

namespace {

class Plug
{
public:
  explicit Plug(double rate = 48000.0, int32 block = 512, int32 sampleSize = kSample64)
  {
    plug = MakePlug();
    plug->initialize(&app);
    for (BusDirection dir : {kInput, kOutput}) plug->activateBus(kAudio, dir, 0, true);
    ProcessSetup setup = fakehost::MakeSetup(rate, block, sampleSize);
    plug->setupProcessing(setup);
    plug->setActive(true);
  }
  ~Plug()
  {
    plug->setActive(false);
    plug->terminate();
    plug->release();
  }
  VARNOK* operator->() { return plug; }

  // Processes a stereo signal (both channels the same) in blocks and
  // returns channel 0 and 1 of the output.
  void Render(const std::vector<double>& in, std::vector<double>& left, std::vector<double>& right, int block = 512,
              ParamChanges* firstChanges = nullptr)
  {
    left.assign(in.size(), 0.0);
    right.assign(in.size(), 0.0);
    for (size_t start = 0; start < in.size(); start += size_t(block))
    {
      const int n = int(std::min(in.size() - start, size_t(block)));
      Block<double> b(n);
      for (int i = 0; i < n; ++i) b.in[0][size_t(i)] = b.in[1][size_t(i)] = in[start + size_t(i)];
      b.data.inputParameterChanges = start == 0 ? firstChanges : nullptr;
      ASSERT_EQ(plug->process(b.data), kResultOk);
      std::copy(b.out[0].begin(), b.out[0].end(), left.begin() + long(start));
      std::copy(b.out[1].begin(), b.out[1].end(), right.begin() + long(start));
    }
  }

  fakehost::HostApp app;
  VARNOK* plug;
};

std::vector<double> Sine(double freq, double amplitude, double rate, int frames)
{
  std::vector<double> s(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) s[size_t(i)] = amplitude * std::sin(2.0 * std::numbers::pi * freq * i / rate);
  return s;
}

// Amplitude ratio of out to in over [from, to) (RMS against RMS), signed by
// their correlation: negative means inverted polarity. The band split shifts
// the phase a little, so a projection would understate the level.
double Gain(const std::vector<double>& in, const std::vector<double>& out, size_t from, size_t to)
{
  double xy = 0, xx = 0, yy = 0;
  for (size_t i = from; i < to; ++i)
  {
    xy += in[i] * out[i];
    xx += in[i] * in[i];
    yy += out[i] * out[i];
  }
  return std::copysign(std::sqrt(yy / xx), xy);
}

}  // namespace

TEST(VARNOKDefinition, IdentityChannelsAndPreset)
{
  Plug p;
  EXPECT_STREQ(p->GetEffectName(), "VARNOK");
  EXPECT_STREQ(p->GetProductName(), "");
  EXPECT_STREQ(p->GetMfrName(), "Quillmarsh");
  EXPECT_EQ(p->GetUniqueID(), 0x56524B31);
  EXPECT_EQ(p->GetMfrID(), 0x516D7368);
  EXPECT_EQ(p->GetEffectVersion(), 65536);
  EXPECT_EQ(p->GetLatency(), 0);
  EXPECT_FALSE(p->DoesMIDI());
  EXPECT_FALSE(p->IsInst());
  EXPECT_EQ(p->NInChannels(), 2);
  EXPECT_EQ(p->NOutChannels(), 2);
  const struct
  {
    int in, out;
    bool legal;
  } io[] = {{1, 1, true}, {2, 2, true}, {1, 2, false}, {2, 1, false}, {0, 0, false}};
  for (const auto& c : io) EXPECT_EQ(p->LegalIO(c.in, c.out), c.legal) << c.in << "-" << c.out;

  ASSERT_EQ(p->NPresets(), 1);
  EXPECT_STREQ(p->GetPresetName(0), "-");
  ByteChunk state;
  ASSERT_TRUE(p->SerializeState(&state));
  EXPECT_EQ(state.Size(), 40);
  EXPECT_TRUE(state.IsEqual(p->GetPreset(0)->mChunk));
  const double defaults[5] = {-16.0, 0.0, 0.0, 0.0, 1.0};
  EXPECT_EQ(std::memcmp(state.GetBytes(), defaults, 40), 0);
}

TEST(VARNOKDefinition, FiveParametersAsListed)
{
  Plug p;
  struct Row
  {
    const char* name;
    IParam::EParamType type;
    double def, min, max, step;
    const char* label;
    int precision;
    double defaultNormalized;
  };
  const Row rows[] = {
      {"Boost", IParam::kTypeDouble, -16, -16, 32, 0.1, "%", 1, 0.0},
      {"Frequency", IParam::kTypeInt, 0, 0, 6, 1, "%", 0, 0.0},
      {"Output", IParam::kTypeDouble, 0, -30, 30, 0.01, "%", 2, 0.5},
      {"Oversampling", IParam::kTypeInt, 0, 0, 1, 1, "", 0, 0.0},
      {"Bypass", IParam::kTypeInt, 1, 0, 1, 1, "", 0, 1.0},
  };
  ASSERT_EQ(p->NParams(), 5);
  for (int i = 0; i < 5; ++i)
  {
    SCOPED_TRACE(rows[i].name);
    const IParam* param = p->GetParam(i);
    EXPECT_STREQ(param->GetNameForHost(), rows[i].name);
    EXPECT_EQ(param->Type(), rows[i].type);
    EXPECT_EQ(param->GetDefault(), rows[i].def);
    EXPECT_EQ(param->Value(), rows[i].def);
    EXPECT_EQ(param->GetMin(), rows[i].min);
    EXPECT_EQ(param->GetMax(), rows[i].max);
    EXPECT_DOUBLE_EQ(param->GetStep(), rows[i].step);
    EXPECT_STREQ(param->GetLabelForHost(), rows[i].label);
    EXPECT_EQ(param->GetPrecision(), rows[i].precision);
    EXPECT_EQ(param->GetShape(), 1.0);
    EXPECT_STREQ(param->GetParamGroupForHost(), "");
    EXPECT_DOUBLE_EQ(param->GetDefaultNormalized(), rows[i].defaultNormalized);
    EXPECT_EQ(param->GetNDisplayTexts(), 0);
  }
}

TEST(VARNOKChain, ParameterHooksSetTheTargets)
{
  Plug p;
  struct Case
  {
    int param;
    double plain;
    double boost, frequency, gain;
  };
  const Case cases[] = {
      {0, 20.0, 20.0, 60.0, 1.0},
      {1, 0.0, 20.0, 60.0, 1.0},
      {1, 6.0, 20.0, 180.0, 1.0},
      {1, 4.0, 20.0, 140.0, 1.0},
      {2, -20.0, 20.0, 140.0, 0.1},
      {2, 6.0, 20.0, 140.0, std::pow(10.0, 0.3)},
      {3, 1.0, 20.0, 140.0, std::pow(10.0, 0.3)},  // nothing to derive
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.param);
    p->GetParam(c.param)->Set(c.plain);
    p->OnParamChange(c.param);
    EXPECT_DOUBLE_EQ(p->TargetBoost(), c.boost);
    EXPECT_DOUBLE_EQ(p->TargetFrequency(), c.frequency);
    EXPECT_NEAR(p->TargetOutputGain(), c.gain, 1e-15);
  }
}

TEST(VARNOKChain, SmootherCoefficientFollowsTheRateEvenForEmptyBlocks)
{
  const struct
  {
    double rate, feedback;
  } cases[] = {{44100.0, 0.9998575342918973}, {48000.0, 0.9998691088730915}};
  for (const auto& c : cases)
  {
    Plug p(c.rate);
    double* none[2] = {nullptr, nullptr};
    p->ProcessDoubleReplacing(none, none, 0);
    EXPECT_EQ(p->BoostSmoother().feedback, c.feedback);
    EXPECT_EQ(p->OutputSmoother().inputWeight, 1.0 - c.feedback);
    EXPECT_EQ(p->FrequencySmoother().feedback, c.feedback);
    EXPECT_EQ(p->BoostSmoother().state, 0.0) << "an empty block advances nothing";
  }
}

TEST(VARNOKSound, BypassParameterZeroPassesInputMinusTheOffset)
{
  Plug p;
  ParamChanges changes;
  changes.Add(VARNOK::kBypass, {0.0});
  const std::vector<double> in = Sine(440.0, 0.5, 48000.0, 4096);
  std::vector<double> left, right;
  p.Render(in, left, right, 512, &changes);
  for (size_t i = 0; i < in.size(); ++i)
  {
    ASSERT_EQ(left[i], in[i] - 1e-10) << i;
    ASSERT_EQ(right[i], in[i] - 1e-10) << i;
  }
  EXPECT_EQ(p->OutputSmoother().state, 0.0) << "the output smoother stays put";
  // 4096 samples are about three boost time constants.
  EXPECT_GT(p->BoostSmoother().state, -16.0) << "the chain keeps running on the input";
  EXPECT_LT(p->BoostSmoother().state, -15.0);
}

TEST(VARNOKSound, LowLevelSineAtDefaultsComesOut1021TimesLargerSamePolarity)
{
  for (bool oversampled : {false, true})
  {
    SCOPED_TRACE(oversampled ? "16x" : "direct");
    Plug p;
    ParamChanges changes;
    changes.Add(VARNOK::kOversampling, {oversampled ? 1.0 : 0.0});
    const int frames = 48000;
    const std::vector<double> in = Sine(1000.0, 1e-3, 48000.0, frames);
    std::vector<double> left, right;
    p.Render(in, left, right, 512, &changes);
    // After settling (the slowest smoother has a 79.6 ms time constant).
    const double gain = Gain(in, left, 36000, 48000);
    EXPECT_NEAR(gain, 1.021, 0.005);
    EXPECT_NEAR(Gain(in, right, 36000, 48000), gain, 1e-6);
    EXPECT_EQ(p->OversamplingFactor(), oversampled ? 4 : 0);
  }
}

TEST(VARNOKSound, BoostRaisesTheLowEndMoreThanTheHighs)
{
  Plug p;
  ParamChanges changes;
  changes.Add(VARNOK::kBoost, {1.0});  // +32
  std::vector<double> low = Sine(40.0, 1e-3, 48000.0, 96000);
  std::vector<double> left, right;
  p.Render(low, left, right, 512, &changes);
  const double lowGain = std::fabs(Gain(low, left, 72000, 96000));
  Plug q;
  ParamChanges again;
  again.Add(VARNOK::kBoost, {1.0});
  std::vector<double> high = Sine(4000.0, 1e-3, 48000.0, 96000);
  q.Render(high, left, right, 512, &again);
  const double highGain = std::fabs(Gain(high, left, 72000, 96000));
  EXPECT_GT(lowGain, 2.0 * highGain);
  for (double v : left) ASSERT_TRUE(std::isfinite(v));
}

TEST(VARNOKSound, HostBypassFreezesTheChainState)
{
  Plug p;
  std::vector<double> in = Sine(100.0, 0.1, 48000.0, 2048), left, right;
  p.Render(in, left, right);
  const double boost = p->BoostSmoother().state;
  const double output = p->OutputSmoother().state;
  ParamChanges bypass;
  bypass.Add(IEffectVST3::kBypassParamID, {1.0});
  p.Render(in, left, right, 512, &bypass);
  EXPECT_EQ(p->BoostSmoother().state, boost);
  EXPECT_EQ(p->OutputSmoother().state, output);
  for (size_t i = 0; i < in.size(); ++i) ASSERT_EQ(left[i], in[i]);
}

// The chain's digits are the product's sound: the order of the smoother
// advances (four drives, then the two banks' frequencies and boosts, then the
// two output gains), which shaped sample each bank sees, the offset and the
// mode branches are pinned sample-exact over blocks that flip Oversampling
// and Bypass and move every target. The pins come from a separate model of the
// chain built from the blocks' definitions, not from this code.
TEST(VARNOKSound, ChainIsSampleExactAcrossModeChanges)
{
  Plug p(44100.0, 64);
  struct Step
  {
    int param;
    double plain;
  };
  const std::vector<Step> blocks[4] = {
      {{VARNOK::kBoost, 12.0}, {VARNOK::kFrequency, 3.0}, {VARNOK::kOutput, 3.5}},
      {{VARNOK::kOversampling, 1.0}},
      {{VARNOK::kBypass, 0.0}, {VARNOK::kBoost, -5.0}},
      {{VARNOK::kBypass, 1.0}, {VARNOK::kOversampling, 0.0}, {VARNOK::kFrequency, 6.0}},
  };
  std::vector<double> left, right;
  int frame = 0;
  for (const auto& changes : blocks)
  {
    for (const Step& s : changes)
    {
      p->GetParam(s.param)->Set(s.plain);
      p->OnParamChange(s.param);
    }
    std::vector<double> in[2], out[2];
    for (int c = 0; c < 2; ++c)
    {
      for (int i = 0; i < 64; ++i)
        in[c].push_back(0.3 * std::sin(0.05 * (frame + i) + c) + (((frame + i) / 100) % 2 ? 0.2 : -0.1));
      out[c].assign(64, 0.0);
    }
    double* ins[2] = {in[0].data(), in[1].data()};
    double* outs[2] = {out[0].data(), out[1].data()};
    p->ProcessDoubleReplacing(ins, outs, 64);
    left.insert(left.end(), out[0].begin(), out[0].end());
    right.insert(right.end(), out[1].begin(), out[1].end());
    frame += 64;
  }
  const struct
  {
    int frame;
    double left, right;
  } pins[] = {
      {0, -2.5594858959859203e-05, 7.663934274833374e-05},  // fade-in from zero smoother states
      {1, -6.532120497467912e-05, 0.0001602839698406623},
      {63, -0.0040482148098794956, -0.010599374741863505},
      {64, -0.0007210185740300221, 6.0346031373153846e-05},  // 16x from a cleared cascade
      {100, -0.0173537882076738, -0.009185834945048332},
      {127, 0.010881919905032572, 0.026338495720050023},
      {128, 0.2349647613551481, 0.46961242864348807},  // Bypass 0: input minus the offset
      {191, 0.1625314887649743, -0.07070899308764704},
      {192, 0.001611239950296397, -0.01115628340378347},  // back on, direct, from warm state
      {193, 0.00065611806007717, -0.011550443603253352},
      {255, -0.003623394443193844, 0.014128729810737114},
  };
  for (const auto& pin : pins)
  {
    EXPECT_EQ(left[size_t(pin.frame)], pin.left) << "frame " << pin.frame;
    EXPECT_EQ(right[size_t(pin.frame)], pin.right) << "frame " << pin.frame;
  }
}

// A host's stop, re-setup and restart (which calls Reset) clears nothing: the
// filters, followers and smoothers go on exactly where they were, as in a twin
// that kept running.
TEST(VARNOKSound, ResetAndReSetupKeepTheChainState)
{
  Plug kept(44100.0), restarted(44100.0);
  ParamChanges on, onAgain;
  on.Add(VARNOK::kOversampling, {1.0});
  onAgain.Add(VARNOK::kOversampling, {1.0});
  const std::vector<double> in = Sine(90.0, 0.4, 44100.0, 2048);
  std::vector<double> a, b, unused;
  kept.Render(in, a, unused, 512, &on);
  restarted.Render(in, b, unused, 512, &onAgain);

  restarted->setActive(false);
  ProcessSetup setup = fakehost::MakeSetup(44100.0, 512);
  ASSERT_EQ(restarted->setupProcessing(setup), kResultOk);
  restarted->setActive(true);
  restarted->Reset();

  kept.Render(in, a, unused);
  restarted.Render(in, b, unused);
  EXPECT_NE(a[0], 0.0);
  for (size_t i = 0; i < in.size(); ++i) ASSERT_EQ(a[i], b[i]) << i;
  EXPECT_EQ(restarted->OversamplingFactor(), 4);
}

namespace {

struct GlitchCase
{
  const char* name;
  double bad;       // the value that replaces the input
  bool wholeBlock;  // every sample of both channels of one block, else one sample of channel 0
  bool oversampled;
  int32 sampleSize;
  // The chain must see a non-finite sample as 0: the output equals the run
  // with 0 in its place, sample for sample. A finite value is processed as
  // it is (near the largest double it overflows inside the 16x cascade); the
  // chain must come back towards that run's output as the filter bank's
  // memory of the glitch decays, instead of staying silent.
  bool sameAsZero;
};

constexpr int kGlitchBlocks = 24;
constexpr int kGlitchBlock = 2;
constexpr int kGlitchFrame = 100;

// Renders a 55 Hz sine through the plug-in in 512-frame blocks and returns
// both output channels one after the other; with glitch, the case's value
// replaces the input where the case says.
template <typename Sample>
std::vector<double> RenderGlitch(const GlitchCase& c, bool glitch)
{
  Plug p(48000.0, 512, c.sampleSize);
  ParamChanges mode;
  mode.Add(VARNOK::kOversampling, {c.oversampled ? 1.0 : 0.0});
  mode.Add(VARNOK::kBoost, {0.6});
  std::vector<double> out[2];
  Block<Sample> b(512);
  for (int n = 0; n < kGlitchBlocks; ++n)
  {
    for (int i = 0; i < 512; ++i)
    {
      const double s = 0.3 * std::sin(2.0 * std::numbers::pi * 55.0 * (n * 512 + i) / 48000.0);
      for (int ch = 0; ch < 2; ++ch)
      {
        const bool hit = glitch && n == kGlitchBlock && (c.wholeBlock || (ch == 0 && i == kGlitchFrame));
        b.in[ch][size_t(i)] = Sample(hit ? c.bad : s);
      }
    }
    b.data.inputParameterChanges = n == 0 ? &mode : nullptr;
    EXPECT_EQ(p->process(b.data), kResultOk);
    for (int ch = 0; ch < 2; ++ch) out[ch].insert(out[ch].end(), b.out[ch].begin(), b.out[ch].end());
  }
  out[0].insert(out[0].end(), out[1].begin(), out[1].end());
  return out[0];
}

}  // namespace

// One bad sample from the host (or a whole block of them) must not silence
// or poison the chain: the output stays finite and returns to the clean run.
TEST(VARNOKSound, BadInputSamplesNeitherPoisonNorSilenceTheChain)
{
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double huge = std::numeric_limits<double>::max();
  const GlitchCase cases[] = {
      {"NaN 1x 32-bit", nan, false, false, kSample32, true},
      {"+Inf 1x 64-bit", inf, false, false, kSample64, true},
      {"-Inf 1x 32-bit block", -inf, true, false, kSample32, true},
      {"NaN 16x 32-bit", nan, false, true, kSample32, true},
      {"NaN 16x 64-bit block", nan, true, true, kSample64, true},
      {"+Inf 16x 64-bit", inf, false, true, kSample64, true},
      {"+Inf 16x 32-bit block", inf, true, true, kSample32, true},
      {"-Inf 16x 32-bit", -inf, false, true, kSample32, true},
      {"-Inf 16x 64-bit block", -inf, true, true, kSample64, true},
      {"largest double 16x 64-bit", huge, false, true, kSample64, false},
      {"minus the largest double 16x 64-bit block", -huge, true, true, kSample64, false},
      {"largest double 1x 64-bit block", huge, true, false, kSample64, false},
  };
  for (const GlitchCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    const bool use64 = c.sampleSize == kSample64;
    const std::vector<double> bad = use64 ? RenderGlitch<double>(c, true) : RenderGlitch<float>(c, true);
    GlitchCase zero = c;
    zero.bad = 0.0;
    const std::vector<double> clean = use64 ? RenderGlitch<double>(zero, true) : RenderGlitch<float>(zero, true);
    const size_t perChannel = bad.size() / 2;
    const size_t settled = size_t(kGlitchBlocks - 2) * 512;
    for (size_t i = 0; i < bad.size(); ++i)
    {
      ASSERT_TRUE(std::isfinite(bad[i])) << "sample " << i;
      if (c.sameAsZero)
      {
        ASSERT_EQ(bad[i], clean[i]) << "sample " << i;
      }
      else if (i % perChannel >= settled)
      {
        ASSERT_NEAR(bad[i], clean[i], 1e-3) << "sample " << i;
      }
    }
    EXPECT_GT(std::fabs(bad[perChannel - 1]) + std::fabs(bad[perChannel - 2]), 1e-3) << "not silent at the end";
  }
}
