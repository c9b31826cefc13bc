// The module's block-wise chain against the per-sample reference loop: both
// plug-ins get the same host calls (setup, parameter queues, buffers, host
// bypass), and every output sample of both channels must have the same bit
// pattern, NaN payloads and signed zeros included.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "dsp/LaneSet.h"
#include "plugin/VARNOK/VARNOKVST3.h"
#include "tests/StackOffsetThread.h"
#include "tests/framework/vst3/FakeHost.h"
#include "tests/oracle/ReferenceVARNOK.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

enum class Params
{
  kStatic,         // set once before the first block
  kEveryBlock,     // every parameter moves in every block
  kSeveralPoints,  // queues of several points: the last one counts
  kModeFlips,      // Oversampling and Bypass flip mid-stream
  kHostBypass,     // the host's bypass goes on and off
  kOutputRide,     // Boost and Frequency set once, Output moves in every block
  kFrequencyRide   // Boost left at rest, Frequency and Output move in every block
};

enum class Input
{
  kMusic,            // a few sines and a swell
  kLoudThenSilence,  // saturating input, then exact zeros to the end
  kDenormals,        // subnormal values and signed zeros
  kHuge,             // values near the largest the sample type holds
  kNonFinite,        // NaN (several payloads, both signs) and infinities in a sine
  kSilence,          // exact zeros from the first frame
  kDecayingTail      // a tenth of a second of a decaying low tone, then exact zeros
};

struct Case
{
  const char* name;
  double rate;
  int32 sampleSize;
  int32 maxBlock;           // the setup's largest block
  std::vector<int> blocks;  // host block sizes, used in turn
  int frames;               // total per run
  bool oversampled;         // Oversampling at the start
  Params params;
  Input input;
  double laterRate = 0.0;  // when not 0, the host sets this rate up before block laterRateBlock
  int laterRateBlock = 0;
};

double InputSample(Input kind, int channel, int frame, int frames, bool use64)
{
  const double t = frame + 0.37 * channel;
  const double music = (0.6 * std::sin(0.031 * t) + 0.3 * std::sin(0.27 * t) + 0.1 * std::sin(1.3 * t)) *
                       (0.5 + 0.5 * std::sin(0.0007 * t));
  switch (kind)
  {
    case Input::kMusic: return 0.5 * music;
    case Input::kLoudThenSilence: return frame < frames / 3 ? 30.0 * music : 0.0;
    case Input::kDenormals:
    {
      const double tiny =
          use64 ? std::numeric_limits<double>::denorm_min() : double(std::numeric_limits<float>::denorm_min());
      switch (frame % 5)
      {
        case 0: return tiny * (frame % 97);
        case 1: return -tiny * (frame % 13);
        case 2: return -0.0;
        case 3: return 0.0;
        default: return 1e-3 * music;
      }
    }
    case Input::kHuge:
    {
      const double top = use64 ? std::numeric_limits<double>::max() : double(std::numeric_limits<float>::max());
      switch (frame % 7)
      {
        case 0: return top;
        case 1: return -top * 0.75;
        case 2: return 1e30 * music;
        default: return music;
      }
    }
    case Input::kSilence: return 0.0;
    case Input::kDecayingTail: return frame < 4800 ? 0.8 * std::exp(-frame / 800.0) * std::sin(0.01 * t) : 0.0;
    case Input::kNonFinite:
    {
      const double inf = std::numeric_limits<double>::infinity();
      switch (frame % 11)
      {
        case 0: return std::numeric_limits<double>::quiet_NaN();
        case 3: return -std::numeric_limits<double>::quiet_NaN();
        case 5: return std::nan("0x5a5a");
        case 7: return inf;
        case 9: return -inf;
        default: return music;
      }
    }
  }
  return 0.0;
}

// The host's queues for block n (empty when nothing changes).
void FillChanges(const Case& c, int n, fakehost::ParamChanges& q)
{
  q.Clear();
  const double w = double(n);
  switch (c.params)
  {
    case Params::kStatic:
      if (n == 0)
      {
        q.Add(VARNOK::kBoost, {0.7});
        q.Add(VARNOK::kFrequency, {0.5});
        q.Add(VARNOK::kOutput, {0.45});
        q.Add(VARNOK::kOversampling, {c.oversampled ? 1.0 : 0.0});
      }
      break;
    case Params::kEveryBlock:
      q.Add(VARNOK::kBoost, {0.5 + 0.45 * std::sin(0.3 * w)});
      q.Add(VARNOK::kFrequency, {double(n % 7) / 6.0});
      q.Add(VARNOK::kOutput, {0.5 + 0.3 * std::sin(0.2 * w)});
      q.Add(VARNOK::kOversampling, {c.oversampled ? 1.0 : 0.0});
      q.Add(VARNOK::kBypass, {1.0});
      break;
    case Params::kSeveralPoints:
      q.Add(VARNOK::kBoost, {0.0, 1.0, 0.5 + 0.4 * std::cos(0.7 * w)});
      q.Add(VARNOK::kFrequency, {1.0, 0.0, double((n * 3) % 7) / 6.0});
      q.Add(VARNOK::kOutput, {0.9, 0.1, 0.5 + 0.2 * std::cos(0.5 * w)});
      q.Add(VARNOK::kOversampling, {c.oversampled ? 0.0 : 1.0, c.oversampled ? 1.0 : 0.0});
      break;
    case Params::kModeFlips:
      if (n == 0) q.Add(VARNOK::kBoost, {0.9});
      if (n % 3 == 1) q.Add(VARNOK::kOversampling, {double((n / 3 + (c.oversampled ? 1 : 0)) % 2)});
      if (n % 4 == 2) q.Add(VARNOK::kBypass, {double((n / 4) % 2)});
      break;
    case Params::kOutputRide:
      if (n == 0)
      {
        q.Add(VARNOK::kBoost, {0.3});
        q.Add(VARNOK::kFrequency, {0.2});
        q.Add(VARNOK::kOversampling, {c.oversampled ? 1.0 : 0.0});
      }
      q.Add(VARNOK::kOutput, {0.5 + 0.3 * std::sin(0.2 * w)});
      break;
    case Params::kFrequencyRide:
      if (n == 0) q.Add(VARNOK::kOversampling, {c.oversampled ? 1.0 : 0.0});
      q.Add(VARNOK::kFrequency, {double((n * 5) % 7) / 6.0});
      q.Add(VARNOK::kOutput, {0.5 + 0.3 * std::sin(0.2 * w)});
      break;
    case Params::kHostBypass:
      if (n == 0) q.Add(VARNOK::kOversampling, {c.oversampled ? 1.0 : 0.0});
      if (n % 3 == 2) q.Add(IEffectVST3::kBypassParamID, {double((n / 3) % 2)});
      if (n % 5 == 4) q.Add(VARNOK::kBoost, {0.1 * double(n % 10)});
      break;
  }
}

template <typename Sample>
using Bits = std::conditional_t<sizeof(Sample) == 8, std::uint64_t, std::uint32_t>;

template <typename Sample>
Bits<Sample> BitsOf(Sample v)
{
  Bits<Sample> b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

void SetUp(VARNOK* plug, fakehost::HostApp& app, const Case& c)
{
  ASSERT_EQ(plug->initialize(&app), kResultOk);
  plug->activateBus(kAudio, kInput, 0, true);
  plug->activateBus(kAudio, kOutput, 0, true);
  ProcessSetup setup = fakehost::MakeSetup(c.rate, c.maxBlock, c.sampleSize);
  ASSERT_EQ(plug->setupProcessing(setup), kResultOk);
  plug->setActive(true);
}

// A host's stop, new rate and restart.
void ChangeRate(VARNOK* plug, const Case& c)
{
  plug->setActive(false);
  ProcessSetup setup = fakehost::MakeSetup(c.laterRate, c.maxBlock, c.sampleSize);
  ASSERT_EQ(plug->setupProcessing(setup), kResultOk);
  plug->setActive(true);
}

void TearDown(VARNOK* plug)
{
  plug->setActive(false);
  plug->terminate();
  plug->release();
}

// The module's chain on the given instruction set (chosen when the object is
// made).
VARNOK* MakePlugOn(LaneSet lanes)
{
  ChooseLaneSet(lanes);
  VARNOK* plug = MakePlug();
  ChooseBestLaneSet();
  return plug;
}

// Runs both plug-ins over the case; the first differing sample fails.
template <typename Sample>
void CompareRuns(const Case& c, LaneSet lanes)
{
  fakehost::HostApp app;
  VARNOK* fast = MakePlugOn(lanes);
  ReferenceVARNOK* reference = MakeReferencePlug();
  ASSERT_NE(fast, nullptr);
  ASSERT_NE(reference, nullptr);
  ASSERT_STREQ(fast->LanePath(), LaneSetName(lanes));
  SetUp(fast, app, c);
  SetUp(reference, app, c);

  const bool use64 = sizeof(Sample) == 8;
  fakehost::ParamChanges changes;
  int frame = 0;
  for (int n = 0; frame < c.frames; ++n)
  {
    const int size = std::min(c.blocks[size_t(n) % c.blocks.size()], c.frames - frame);
    fakehost::Block<Sample> a(size), b(size);
    for (int ch = 0; ch < 2; ++ch)
      for (int i = 0; i < size; ++i)
        a.in[ch][size_t(i)] = b.in[ch][size_t(i)] = Sample(InputSample(c.input, ch, frame + i, c.frames, use64));
    if (c.laterRate != 0.0 && n == c.laterRateBlock)
    {
      ChangeRate(fast, c);
      ChangeRate(reference, c);
    }
    FillChanges(c, n, changes);
    a.data.inputParameterChanges = &changes;
    b.data.inputParameterChanges = &changes;
    ASSERT_EQ(fast->process(a.data), kResultOk);
    ASSERT_EQ(reference->process(b.data), kResultOk);
    for (int ch = 0; ch < 2; ++ch)
      for (int i = 0; i < size; ++i)
        ASSERT_EQ(BitsOf(a.out[ch][size_t(i)]), BitsOf(b.out[ch][size_t(i)]))
            << "channel " << ch << ", frame " << frame + i << " (block " << n << "): " << a.out[ch][size_t(i)] << " vs "
            << b.out[ch][size_t(i)];
    frame += size;
  }
  TearDown(fast);
  TearDown(reference);
}

// Every case on one lane set; the first case that fails ends the run.
template <size_t nCases>
void CompareCases(const Case (&cases)[nCases], LaneSet lanes)
{
  SCOPED_TRACE(LaneSetName(lanes));
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    if (c.sampleSize == kSample64)
      CompareRuns<double>(c, lanes);
    else
      CompareRuns<float>(c, lanes);
    if (testing::Test::HasFatalFailure()) return;
  }
}

}  // namespace

TEST(ChainEquality, BlockWiseChainGivesTheReferenceLoopsBits)
{
  const std::vector<int> mixed = {1, 7, 64, 512};
  const Case cases[] = {
      // rates, static parameters, both modes; the long runs let every
      // smoother come to rest
      {"22050 static 1x", 22050.0, kSample32, 512, {512}, 12000, false, Params::kStatic, Input::kMusic},
      {"44100 static 16x", 44100.0, kSample32, 512, {512}, 12000, true, Params::kStatic, Input::kMusic},
      {"48000 static 1x 64-bit", 48000.0, kSample64, 512, {512}, 200000, false, Params::kStatic, Input::kMusic},
      {"48000 static 16x 64-bit", 48000.0, kSample64, 512, {512}, 200000, true, Params::kStatic, Input::kMusic},
      {"96000 static 16x", 96000.0, kSample32, 4096, {4096}, 16384, true, Params::kStatic, Input::kMusic},
      {"192000 static 1x", 192000.0, kSample64, 512, {64}, 12000, false, Params::kStatic, Input::kMusic},
      {"fractional rate 16x", 44100.9, kSample32, 512, {7}, 6000, true, Params::kStatic, Input::kMusic},
      // block sizes, including host blocks longer than the setup's largest
      {"blocks of 1", 48000.0, kSample32, 512, {1}, 3000, true, Params::kEveryBlock, Input::kMusic},
      {"blocks of 7 automated", 44100.0, kSample64, 512, {7}, 6000, false, Params::kEveryBlock, Input::kMusic},
      {"blocks of 4096 automated 16x",
       48000.0,
       kSample64,
       4096,
       {4096},
       16384,
       true,
       Params::kEveryBlock,
       Input::kMusic},
      {"longer than the largest 32-bit",
       48000.0,
       kSample32,
       512,
       {1500},
       9000,
       true,
       Params::kEveryBlock,
       Input::kMusic},
      {"longer than the largest 64-bit",
       48000.0,
       kSample64,
       512,
       {3000, 1},
       12000,
       true,
       Params::kEveryBlock,
       Input::kMusic},
      {"mixed blocks automated 1x", 96000.0, kSample32, 512, mixed, 12000, false, Params::kEveryBlock, Input::kMusic},
      // parameter paths
      {"several points per queue", 48000.0, kSample32, 512, mixed, 12000, false, Params::kSeveralPoints, Input::kMusic},
      {"several points per queue 16x 64-bit",
       22050.0,
       kSample64,
       512,
       {64},
       8000,
       true,
       Params::kSeveralPoints,
       Input::kMusic},
      {"mode flips", 48000.0, kSample32, 512, {64, 7, 512}, 16000, false, Params::kModeFlips, Input::kMusic},
      {"mode flips 64-bit", 44100.0, kSample64, 512, {512, 1}, 16000, true, Params::kModeFlips, Input::kMusic},
      {"host bypass", 48000.0, kSample32, 512, {512, 64}, 12000, true, Params::kHostBypass, Input::kMusic},
      // long enough for Boost and Frequency to come to rest under the ride
      {"output ride 1x", 48000.0, kSample32, 512, {512, 100}, 200000, false, Params::kOutputRide, Input::kMusic},
      {"output ride 16x 64-bit", 44100.0, kSample64, 512, {256}, 200000, true, Params::kOutputRide, Input::kMusic},
      {"host bypass 64-bit", 192000.0, kSample64, 512, {7, 64}, 6000, false, Params::kHostBypass, Input::kMusic},
      {"frequency ride 1x", 48000.0, kSample32, 512, mixed, 12000, false, Params::kFrequencyRide, Input::kMusic},
      {"frequency ride 16x 64-bit", 44100.0, kSample64, 512, {512}, 8000, true, Params::kFrequencyRide, Input::kMusic},
      // a new rate mid-stream, also once the smoothers rest: every
      // rate-dependent value follows it
      {"rate change at rest",
       44100.0,
       kSample32,
       512,
       {512},
       160000,
       false,
       Params::kStatic,
       Input::kMusic,
       96000.0,
       300},
      {"rate change 16x", 44100.0, kSample32, 512, {512}, 8000, true, Params::kStatic, Input::kMusic, 96000.0, 4},
      {"rate change automated",
       48000.0,
       kSample64,
       512,
       {64},
       3000,
       false,
       Params::kEveryBlock,
       Input::kMusic,
       22050.0,
       4},
      // inputs
      {"silence after loud input",
       48000.0,
       kSample32,
       512,
       {512},
       48000,
       false,
       Params::kStatic,
       Input::kLoudThenSilence},
      {"silence after loud input 16x 64-bit",
       48000.0,
       kSample64,
       512,
       {512},
       24000,
       true,
       Params::kStatic,
       Input::kLoudThenSilence},
      // long runs in which the filters' states decay towards zero, where
      // the process call's flush-to-zero mode would show if it mattered
      {"60 s of silence", 48000.0, kSample32, 512, {512}, 2880000, false, Params::kStatic, Input::kSilence},
      {"20 s of silence 16x 64-bit", 48000.0, kSample64, 512, {512}, 960000, true, Params::kStatic, Input::kSilence},
      {"60 s decaying tail 64-bit",
       48000.0,
       kSample64,
       512,
       {512},
       2880000,
       false,
       Params::kStatic,
       Input::kDecayingTail},
      {"20 s decaying tail 16x", 44100.0, kSample32, 512, {64}, 882000, true, Params::kStatic, Input::kDecayingTail},
      {"denormals", 44100.0, kSample64, 512, mixed, 8000, false, Params::kEveryBlock, Input::kDenormals},
      {"denormals 16x 32-bit", 48000.0, kSample32, 512, {64}, 6000, true, Params::kModeFlips, Input::kDenormals},
      {"huge values 64-bit", 48000.0, kSample64, 512, {512, 7}, 8000, true, Params::kModeFlips, Input::kHuge},
      {"huge values 32-bit", 44100.0, kSample32, 512, {64}, 6000, true, Params::kEveryBlock, Input::kHuge},
      {"NaN and infinities 64-bit", 48000.0, kSample64, 512, mixed, 8000, true, Params::kModeFlips, Input::kNonFinite},
      {"NaN and infinities 32-bit",
       96000.0,
       kSample32,
       512,
       {512},
       6000,
       false,
       Params::kHostBypass,
       Input::kNonFinite},
  };
  // Every instruction set this build holds and this CPU runs.
  int setsRun = 0;
  for (LaneSet lanes : kAllLaneSets)
  {
    if (!LaneSetRuns(lanes)) continue;
    ++setsRun;
    CompareCases(cases, lanes);
    if (HasFatalFailure()) return;
  }
  EXPECT_GE(setsRun, 1);
}

// The host may call with the stack 16 bytes off a 32- or 64-byte boundary
// (both ABIs promise 16 bytes): every lane set, from a thread run at each
// such offset, still gives the reference loop's bits (an aligned spill of a
// wide register would fault instead). The cases reach every wide form: the
// 1x shaper, the 16x cascade, the filter banks with resting and moving
// coefficients.
TEST(ChainEquality, EveryLaneSetGivesTheSameBitsOnAStackOffByAnyMultipleOf16)
{
  const Case cases[] = {
      {"static 1x", 48000.0, kSample32, 512, {512}, 6000, false, Params::kStatic, Input::kMusic},
      {"static 16x 64-bit", 44100.0, kSample64, 512, {512}, 6000, true, Params::kStatic, Input::kMusic},
      {"automated 1x", 48000.0, kSample64, 512, {1, 7, 64, 512}, 3000, false, Params::kEveryBlock, Input::kMusic},
      {"automated 16x", 96000.0, kSample32, 512, {64}, 3000, true, Params::kEveryBlock, Input::kMusic},
  };
  int setsRun = 0;
  for (LaneSet lanes : kAllLaneSets)
  {
    if (!LaneSetRuns(lanes)) continue;
    ++setsRun;
    const unsigned offsets = stack_offset::RunAtEveryStackOffset([&] { CompareCases(cases, lanes); });
    EXPECT_EQ(offsets, stack_offset::kEveryOffset) << LaneSetName(lanes);
    if (HasFailure()) return;
  }
  EXPECT_GE(setsRun, 1);
}
