// The CLAP binding driven through its factory and extensions as a host
// drives it, on the fixture effect: the factory and the ports, the
// parameters as plain values and their texts, value events taking effect at
// their frame, a block beside a held mutex, flush in and out of processing,
// the host's bypass, the editor's edits leaving as output events (also from
// a crowded queue), the state through streams of any chunk size and its
// refusals, unusable buffers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "framework/clap/ClapPluginFactory.h"
#include "framework/clap/IEffectCLAP.h"
#include "tests/HeldElsewhere.h"
#include "tests/framework/FixtureEffectOn.h"
#include "tests/framework/clap/ClapTestHost.h"
#include "tests/framework/vst3/ObservedEffect.h"

namespace {

using Fixture = ObservedEffect<FixtureEffectOn<IEffectCLAP>>;
using claptest::Buffers;
using claptest::Host;
using claptest::InEvents;
using claptest::OutEvents;
using claptest::Stream;

// The bypass has an id of its own, apart from the fixture's indices 0 to 4, though it is listed
// right after them.
constexpr clap_id kBypass = IEffectCLAP::kBypassParamID;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

const char* const kModeLabels[] = {"Clean", "Warm", "Hot"};
// In the order of the fixture's parameters: units for Gain and Steps, nothing for Offset, three
// labels for Mode, nothing for Invert.
const ParamTexts kTexts[Fixture::kNumParams] = {
    {"x", nullptr, 0}, {"st", nullptr, 0}, {}, {nullptr, kModeLabels, 3}, {}};

// The fixture made last, kept so that a test can reach the C++ object behind the C interface. It
// owns nothing; the plug-in's destroy call ends the object's life.
Fixture* gLast = nullptr;
IEffectCLAP* MakeFixture()
{
  auto* plug = new Fixture();
  plug->SetParamTexts(kTexts);
  gLast = plug;
  return plug;
}

// Static, so that each call gives the same address, which the factory test compares, and so that
// the strings outlive the plug-ins made from it.
const clap_plugin_descriptor_t* Descriptor()
{
  static const char* features[] = {CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, nullptr};
  static const clap_plugin_descriptor_t d = {
      CLAP_VERSION_INIT, "org.varnok-test.fixture", "Fixture", "Test", "", "", "", "1.0.0", "", features};
  return &d;
}

const clap_plugin_factory_t* Factory()
{
  return ClapPluginFactory::Describe(Descriptor(), MakeFixture);
}

// A host with the fixture made, initialised and (optionally) active.
struct Made
{
  // `host` must be declared before `plug`: members are initialised in that order, and only making
  // the host sets gLast.
  explicit Made(bool activate = true) : host(Factory()), plug(gLast)
  {
    // Blocks given to Run may have up to these 1024 frames.
    if (activate) host.Activate(48000.0, 1024);
  }
  clap_process_status Run(uint32_t frames, bool use64 = false, bool inPlace = false)
  {
    clap_process_t p = buffers.Process(frames, use64, in, out, inPlace);
    const clap_process_status status = host.plugin->process(host.plugin, &p);
    // Each event is delivered once; the output events, in contrast, pile up over the runs.
    in.Clear();
    return status;
  }
  void FillRamp()
  {
    for (size_t i = 0; i < buffers.in32[0].size(); ++i)
      for (int c = 0; c < 2; ++c)
      {
        // Multiples of 1/128 below 1 are exact in a float, so both sample sizes carry the same
        // input and the outputs can be compared for equality. Frame 100 gives 3/128 on the left
        // and -3/128 on the right.
        const double x = (c ? -1.0 : 1.0) * double(i % 97) / 128.0;
        buffers.in32[c][i] = float(x);
        buffers.in64[c][i] = x;
      }
  }
  Host host;
  Fixture* plug;
  Buffers buffers;
  InEvents in;
  OutEvents out;
};

// The saved state as the tests expect it: five doubles in 40 bytes, then the bypass as a 32-bit
// word at offset 40, in the machine's byte order.
std::vector<unsigned char> StateOf(const double (&values)[5], int32_t bypassWord)
{
  std::vector<unsigned char> bytes(44);
  std::memcpy(bytes.data(), values, 40);
  std::memcpy(bytes.data() + 40, &bypassWord, 4);
  return bytes;
}

}  // namespace

TEST(CLAPBindingFactory, ListsOneDescriptorAndMakesOnlyThatIdForACompatibleHost)
{
  const clap_plugin_factory_t* f = Factory();
  EXPECT_EQ(f->get_plugin_count(f), 1u);
  EXPECT_EQ(f->get_plugin_descriptor(f, 0), Descriptor());
  EXPECT_EQ(f->get_plugin_descriptor(f, 1), nullptr);
  clap_host_t host{};
  // The other callbacks stay null, so creation and init have to do without them.
  host.clap_version = CLAP_VERSION;
  host.get_extension = [](const clap_host_t*, const char*) -> const void* { return nullptr; };
  EXPECT_EQ(f->create_plugin(f, &host, "org.varnok-test.other"), nullptr);
  EXPECT_EQ(f->create_plugin(f, nullptr, Descriptor()->id), nullptr);
  clap_host_t old = host;
  // CLAP counts versions below 1.0 as incompatible.
  old.clap_version = {0, 9, 0};
  EXPECT_EQ(f->create_plugin(f, &old, Descriptor()->id), nullptr);
  const clap_plugin_t* p = f->create_plugin(f, &host, Descriptor()->id);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->desc, Descriptor());
  // A host without any extension still gets a working plug-in.
  ASSERT_TRUE(p->init(p));
  EXPECT_NE(p->get_extension(p, CLAP_EXT_PARAMS), nullptr);
  EXPECT_EQ(p->get_extension(p, CLAP_EXT_GUI), nullptr) << "the fixture has no editor";
  EXPECT_EQ(p->get_extension(p, "clap.no-such-extension"), nullptr);
  EXPECT_TRUE(p->activate(p, 44100.0, 1, 256));
  p->deactivate(p);
  // After deactivate the plug-in is inactive again, so these refusals come from the arguments: a
  // rate of zero, a rate that is no number, and a largest block of no frames.
  EXPECT_FALSE(p->activate(p, 0.0, 1, 256));
  EXPECT_FALSE(p->activate(p, std::nan(""), 1, 256));
  EXPECT_FALSE(p->activate(p, 48000.0, 1, 0));
  p->destroy(p);
}

TEST(CLAPBindingPorts, OneStereoMainPortEachWay64BitCapableAndAnInPlacePair)
{
  Made m(false);
  const clap_plugin_audio_ports_t* ports = m.host.ports;
  ASSERT_NE(ports, nullptr);
  for (bool input : {true, false})
  {
    SCOPED_TRACE(input ? "input" : "output");
    ASSERT_EQ(ports->count(m.host.plugin, input), 1u);
    clap_audio_port_info_t info{};
    ASSERT_TRUE(ports->get(m.host.plugin, 0, input, &info));
    EXPECT_EQ(info.channel_count, 2u);
    EXPECT_STREQ(info.port_type, CLAP_PORT_STEREO);
    EXPECT_TRUE(info.flags & CLAP_AUDIO_PORT_IS_MAIN);
    EXPECT_TRUE(info.flags & CLAP_AUDIO_PORT_SUPPORTS_64BITS);
    // Names the port on the other side that may share this one's buffer; without a pair a host
    // would not process in place.
    EXPECT_EQ(info.in_place_pair, 0u);
    // Index 1 is one past the only port.
    EXPECT_FALSE(ports->get(m.host.plugin, 1, input, &info));
  }
}

TEST(CLAPBindingParams, PlainRangesStableIdsStepsAndTheHostBypassLast)
{
  Made m(false);
  const clap_plugin_params_t* params = m.host.params;
  // The fixture's five parameters and the host's bypass.
  ASSERT_EQ(params->count(m.host.plugin), 6u);
  // Bounds and defaults are plain, not normalized: Offset's default is 0.0, where a normalized one
  // would be 0.5. The three modes give the range 0 to 2.
  const struct
  {
    clap_id id;
    const char* name;
    const char* module;
    double min, max, def;
    bool stepped, bypass;
  } expected[] = {
      {0, "Gain", "", 0.0, 2.0, 0.5, false, false},
      {1, "Steps", "", 0.0, 6.0, 2.0, true, false},
      {2, "Offset", "Output", -1.0, 1.0, 0.0, false, false},
      {3, "Mode", "", 0.0, 2.0, 1.0, true, false},
      {4, "Invert", "", 0.0, 1.0, 0.0, true, false},
      {kBypass, "Bypass", "", 0.0, 1.0, 0.0, true, true},
  };
  for (uint32_t i = 0; i < 6; ++i)
  {
    SCOPED_TRACE(expected[i].name);
    clap_param_info_t info{};
    ASSERT_TRUE(params->get_info(m.host.plugin, i, &info));
    EXPECT_EQ(info.id, expected[i].id);
    EXPECT_STREQ(info.name, expected[i].name);
    EXPECT_STREQ(info.module, expected[i].module);
    EXPECT_EQ(info.min_value, expected[i].min);
    EXPECT_EQ(info.max_value, expected[i].max);
    EXPECT_EQ(info.default_value, expected[i].def);
    EXPECT_EQ((info.flags & CLAP_PARAM_IS_STEPPED) != 0, expected[i].stepped);
    EXPECT_EQ((info.flags & CLAP_PARAM_IS_BYPASS) != 0, expected[i].bypass);
    EXPECT_TRUE(info.flags & CLAP_PARAM_IS_AUTOMATABLE);
    // A fresh plug-in stands at its defaults.
    EXPECT_EQ(m.host.Value(info.id), expected[i].def);
  }
  clap_param_info_t info{};
  EXPECT_FALSE(params->get_info(m.host.plugin, 6, &info));
  double v = 0.0;
  // get_value takes an id, not an index: the bypass sits at index 5, yet no parameter has the id
  // 5.
  EXPECT_FALSE(params->get_value(m.host.plugin, 5, &v));
}

TEST(CLAPBindingParams, TextsCarryTheUnitsAndLabelsAndReadBack)
{
  Made m(false);
  // The decimals follow the parameter's step: 0.01 gives two for Gain, 0.001 gives three for
  // Offset. Invert's texts are in lower case, the bypass's are capitalised.
  const struct
  {
    clap_id id;
    double value;
    const char* text;
  } shown[] = {
      {0, 0.5, "0.50 x"},
      {1, 4.0, "4 st"},
      {2, -0.25, "-0.250"},
      {3, 0.0, "Clean"},
      {3, 2.0, "Hot"},
      {4, 1.0, "on"},
      {kBypass, 0.0, "Off"},
      {kBypass, 1.0, "On"},
  };
  for (const auto& c : shown)
  {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(m.host.Text(c.id, c.value), c.text);
    double back = kNaN;
    ASSERT_TRUE(m.host.params->text_to_value(m.host.plugin, c.id, c.text, &back));
    EXPECT_EQ(back, c.value);
  }
  // Reading ignores case and outer spaces, and the unit may be left out. Out of range is clamped
  // (9 to 2), a stepped value is rounded (3.6 to 4), and a mode may be given by label or number. A
  // foreign unit, a NaN, other words, an empty text and an unknown id are refused.
  const struct
  {
    clap_id id;
    const char* text;
    bool read;
    double value;
  } typed[] = {
      {0, "1.25", true, 1.25},
      {0, " 1.25 X ", true, 1.25},
      {0, "9", true, 2.0},
      {1, "3.6", true, 4.0},
      {3, "warm", true, 1.0},
      {3, "1", true, 1.0},
      {kBypass, "on", true, 1.0},
      {4, "OFF", true, 0.0},
      {0, "1.0 dB", false, 0},
      {0, "nan", false, 0},
      {0, "loud", false, 0},
      {7, "1", false, 0},
      {0, "", false, 0},
  };
  for (const auto& c : typed)
  {
    SCOPED_TRACE(c.text);
    // Outside the parameters' ranges, so it shows whether a refused text left the result
    // untouched.
    double back = -99.0;
    EXPECT_EQ(m.host.params->text_to_value(m.host.plugin, c.id, c.text, &back), c.read);
    EXPECT_EQ(back, c.read ? c.value : -99.0);
  }
  // "0.50 x" takes 7 bytes with its terminator; a buffer too small is refused, not filled with a
  // cut text.
  char tiny[3] = {};
  EXPECT_FALSE(m.host.params->value_to_text(m.host.plugin, 0, 0.5, tiny, sizeof(tiny)));
  EXPECT_FALSE(m.host.params->value_to_text(m.host.plugin, 0, kNaN, tiny, sizeof(tiny)));
}

TEST(CLAPBindingProcess, EachValueTakesEffectAtItsFrameInEitherSampleSize)
{
  for (bool use64 : {false, true})
  {
    SCOPED_TRACE(use64 ? "64-bit" : "32-bit");
    Made m;
    m.FillRamp();
    m.in.Value(0, 1.0, 100);
    m.in.Value(2, 0.25, 300);
    m.in.Value(1, 5.4, 300);  // stepped: 5
    m.in.Value(0, 2.0, 900);  // past the block: counts at its end
    ASSERT_EQ(m.Run(512, use64), CLAP_PROCESS_CONTINUE);
    // The block is split where values change: 0 to 100, 100 to 300 and 300 to 512. The two events
    // at 300 share one split, and the one at 900 makes none.
    EXPECT_EQ(m.plug->processedFrames, (std::vector<int>{100, 200, 212}));
    for (int c = 0; c < 2; ++c)
      for (int i = 0; i < 512; ++i)
      {
        const double x = use64 ? m.buffers.in64[c][i] : double(m.buffers.in32[c][i]);
        // Gain starts at its default 0.5, becomes 1 at frame 100, and the offset joins at 300.
        const double y = i < 100 ? 0.5 * x : i < 300 ? 1.0 * x : 1.0 * x + 0.25;
        const double got = use64 ? m.buffers.out64[c][i] : double(m.buffers.out32[c][i]);
        // The effect computes in double, so a 32-bit output is the double result rounded once at
        // the end.
        ASSERT_EQ(got, use64 ? y : double(float(y))) << "channel " << c << " frame " << i;
      }
    // The gain from frame 900 reached no sample of this block but is in force after it.
    EXPECT_EQ(m.host.Value(0), 2.0);
    EXPECT_EQ(m.host.Value(1), 5.0);
    EXPECT_EQ(m.plug->GetApplied().steps, 5);
  }
}

TEST(CLAPBindingProcess, ValuesAtTheFirstFrameRunTheWholeBlockAtOnceAndInPlace)
{
  Made m;
  m.FillRamp();
  // Kept aside, because processing in place writes over the input.
  const std::vector<float> input = m.buffers.in32[0];
  m.in.Value(0, 1.5, 0);
  // Invert, which turns the gain of 1.5 into -1.5.
  m.in.Value(4, 1.0, 0);
  ASSERT_EQ(m.Run(300, false, true), CLAP_PROCESS_CONTINUE);
  // Events at frame 0 split nothing off, so there is no run of zero frames before the block.
  EXPECT_EQ(m.plug->processedFrames, (std::vector<int>{300}));
  for (int i = 0; i < 300; ++i) ASSERT_EQ(m.buffers.in32[0][i], float(-1.5 * double(input[i]))) << i;
}

TEST(CLAPBindingProcess, ABlockBesideAHeldMutexRunsOnLastValuesAndTheNextTakesTheLatest)
{
  Made m;
  m.FillRamp();
  ASSERT_EQ(m.Run(64), CLAP_PROCESS_CONTINUE);
  {
    // The effect's mutex is held until the closing brace, as when another thread restores a state.
    HeldElsewhere restoring(m.plug->GetMutex());
    // Two values for one parameter: only the later one, 2.0, may be in force once the mutex is
    // free.
    m.in.Value(0, 1.0, 0);
    m.in.Value(0, 2.0, 10);
    m.in.Value(kBypass, 1.0, 20);
    ASSERT_EQ(m.Run(64), CLAP_PROCESS_CONTINUE);
    // The events at frames 0, 10 and 20 leave this block alone: it keeps the gain of 0.5
    // throughout.
    for (int i = 0; i < 64; ++i) ASSERT_EQ(m.buffers.out32[0][i], float(0.5 * double(m.buffers.in32[0][i])));
    EXPECT_EQ(m.host.Value(0), 0.5) << "kept, not applied";
  }
  // Brings no events of its own, so what changes now comes from those kept during the block
  // before.
  ASSERT_EQ(m.Run(64), CLAP_PROCESS_CONTINUE);
  EXPECT_EQ(m.host.Value(0), 2.0);
  EXPECT_EQ(m.host.Value(kBypass), 1.0);
  // The kept bypass counts from the first frame, whatever frame it was sent for, and wins over the
  // gain of 2.
  for (int i = 0; i < 64; ++i) ASSERT_EQ(m.buffers.out32[0][i], m.buffers.in32[0][i]) << "bypassed, frame " << i;
}

TEST(CLAPBindingProcess, TheHostBypassPassesTheInputThroughExactlyFromItsFrame)
{
  Made m;
  m.FillRamp();
  m.buffers.in64[1][10] = 4.9e-324;  // subnormal: copied, not flushed
  m.in.Value(kBypass, 1.0, 5);
  ASSERT_EQ(m.Run(256, true), CLAP_PROCESS_CONTINUE);
  for (int i = 0; i < 256; ++i)
  {
    const double x = m.buffers.in64[1][i];
    // Frames 0 to 4 still have the gain of 0.5. Frame 10 lies in the bypassed part, so the
    // subnormal has to come out unchanged.
    ASSERT_EQ(m.buffers.out64[1][i], i < 5 ? 0.5 * x : x) << i;
  }
  m.in.Value(kBypass, 0.0, 0);
  ASSERT_EQ(m.Run(16, true), CLAP_PROCESS_CONTINUE);
  // With the bypass off at frame 0, the very next block is processed again.
  EXPECT_EQ(m.buffers.out64[0][3], 0.5 * m.buffers.in64[0][3]);
}

TEST(CLAPBindingProcess, UnusableBuffersAreRefusedWithSilencedOutputs)
{
  // Each spoiler runs after Process has filled the structs, since Process would otherwise set the
  // port buffers right again.
  const struct
  {
    const char* name;
    void (*spoil)(clap_process_t&, Buffers&);
  } cases[] = {
      {"no output port", [](clap_process_t& p, Buffers&) { p.audio_outputs_count = 0; }},
      {"one channel in", [](clap_process_t&, Buffers& b) { b.inBuffer.channel_count = 1; }},
      {"a null channel", [](clap_process_t&, Buffers& b) { b.pIn32[1] = nullptr; }},
      {"64-bit in, 32-bit out",
       [](clap_process_t&, Buffers& b) {
         b.inBuffer.data32 = nullptr;
         b.inBuffer.data64 = b.pIn64;
       }},
      {"no buffers at all",
       [](clap_process_t& p, Buffers&) {
         p.audio_inputs = nullptr;
         p.audio_outputs_count = 1;
       }},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    // Made anew for each case, as a spoiler may leave null pointers in the buffers.
    Made m;
    m.FillRamp();
    // Not zero to begin with, so that silence in the outputs proves they were written.
    for (auto& ch : m.buffers.out32) std::fill(ch.begin(), ch.end(), 7.0f);
    clap_process_t p = m.buffers.Process(128, false, m.in, m.out);
    c.spoil(p, m.buffers);
    EXPECT_EQ(m.host.plugin->process(m.host.plugin, &p), CLAP_PROCESS_ERROR);
    // Without an output port there is nothing to silence.
    if (p.audio_outputs_count)
    {
      for (int i = 0; i < 128; ++i) ASSERT_EQ(m.buffers.out32[1][i], 0.0f) << i;
    }
    // The effect itself must not have run on such buffers.
    EXPECT_EQ(m.plug->processCalls, 0);
  }
}

TEST(CLAPBindingFlush, AppliesAtOnceWhenInactiveAndKeepsBesideAHeldMutexWhenActive)
{
  Made m(false);
  m.in.Value(2, -0.5);
  m.in.Value(1, kNaN);  // no value at all
  m.host.params->flush(m.host.plugin, m.in.List(), m.out.List());
  EXPECT_EQ(m.host.Value(2), -0.5);
  // The value also reached the effect's hook, not just the parameter.
  EXPECT_EQ(m.plug->GetApplied().offset, -0.5);
  // The NaN was dropped, so Steps keeps its default.
  EXPECT_EQ(m.host.Value(1), 2.0);
  // Otherwise the next run would send -0.5 again and hide the value this test waits for.
  m.in.Clear();

  ASSERT_TRUE(m.host.Activate());
  // A list apart from m.in, which Run delivers: the 0.75 can then reach the next block only by
  // having been kept from the flush.
  InEvents later;
  later.Value(2, 0.75);
  {
    HeldElsewhere editing(m.plug->GetMutex());
    m.host.params->flush(m.host.plugin, later.List(), m.out.List());
    // While the mutex is held, the flush returns without applying the value.
    EXPECT_EQ(m.host.Value(2), -0.5);
  }
  m.FillRamp();
  ASSERT_EQ(m.Run(32), CLAP_PROCESS_CONTINUE);
  EXPECT_EQ(m.host.Value(2), 0.75);
  // Frame 1 of the ramp is 1/128, so the output is 0.5/128 + 0.75 = 0.75390625.
  EXPECT_EQ(m.buffers.out32[0][1], float(0.5 * double(m.buffers.in32[0][1]) + 0.75));
}

TEST(CLAPBindingEdits, AGestureLeavesAsBeginValueEndAfterARequestedFlush)
{
  Made m;
  m.plug->BeginInformHostOfParamChange(Fixture::kGain);
  m.plug->SetParameterFromGUI(Fixture::kGain, 0.5);  // shape 2: gain 0.5
  // The editor's values are normalized: 0.5 on the range 0 to 6 is step 3. This edit has no
  // gesture around it.
  m.plug->SetParameterFromGUI(Fixture::kSteps, 0.5);
  m.plug->EndInformHostOfParamChange(Fixture::kGain);
  // One request at least for each of the four edits: begin, two values, end.
  EXPECT_GE(m.host.record.flushRequests.load(), 4);
  EXPECT_EQ(m.plug->GetApplied().steps, 3);
  ASSERT_EQ(m.Run(16), CLAP_PROCESS_CONTINUE);
  // Values leave as plain ones in the order they were made. The 0.0 of the gestures is only what
  // OutEvents records for events without a value.
  const std::vector<OutEvents::Seen> expected = {
      {CLAP_EVENT_PARAM_GESTURE_BEGIN, 0, 0.0},
      {CLAP_EVENT_PARAM_VALUE, 0, 0.5},
      {CLAP_EVENT_PARAM_VALUE, 1, 3.0},
      {CLAP_EVENT_PARAM_GESTURE_END, 0, 0.0},
  };
  EXPECT_EQ(m.out.seen, expected);
  // Sent once: the next flush finds nothing.
  m.host.params->flush(m.host.plugin, m.in.List(), m.out.List());
  EXPECT_EQ(m.out.seen.size(), expected.size());
}

TEST(CLAPBindingEdits, EditsBeyondTheQueueStillSendEachParametersLatestValue)
{
  Made m(false);
  // 601 edits without a flush between them. The last one has k = 600, and 600 % 101 = 95, so it
  // sets the normalized value 0.95.
  for (int k = 0; k <= 600; ++k) m.plug->SetParameterFromGUI(Fixture::kOffset, (k % 101) / 100.0);
  m.host.params->flush(m.host.plugin, m.in.List(), m.out.List());
  ASSERT_FALSE(m.out.seen.empty());
  // Fewer events than edits shows that the queue did run over, without which the test would prove
  // nothing.
  EXPECT_LT(m.out.seen.size(), 601u);
  // Whatever was left out, the event sent last has to be a value and agree with the parameter.
  const OutEvents::Seen last = m.out.seen.back();
  EXPECT_EQ(last.type, CLAP_EVENT_PARAM_VALUE);
  EXPECT_EQ(last.id, 2u);
  EXPECT_EQ(last.value, m.host.Value(2));
}

// A host that has not flushed for a while: drags on two parameters crowd the
// queue. Every gesture the host is told of still ends, none ends that it was
// not told of, none nests, and each parameter's latest value still arrives.
TEST(CLAPBindingEdits, ACrowdedQueueEndsEveryGestureItBegan)
{
  Made m(false);
  // 120 drags on each of two parameters, with a begin, three values and an end apiece, make 1200
  // edits before the first flush.
  for (int drag = 0; drag < 120; ++drag)
    for (int idx : {Fixture::kGain, Fixture::kOffset})
    {
      m.plug->BeginInformHostOfParamChange(idx);
      for (int k = 1; k <= 3; ++k) m.plug->SetParameterFromGUI(idx, ((drag * 3 + k) % 101) / 100.0);
      m.plug->EndInformHostOfParamChange(idx);
    }
  m.host.params->flush(m.host.plugin, m.in.List(), m.out.List());
  ASSERT_LT(m.out.seen.size(), 120u * 2 * 5) << "the queue was not crowded";
  for (clap_id id : {clap_id(Fixture::kGain), clap_id(Fixture::kOffset)})
  {
    SCOPED_TRACE(testing::Message() << "parameter " << id);
    // Follows one parameter's gestures through the output: begin is allowed only while closed, end
    // only while open.
    bool open = false;
    int begins = 0;
    double lastValue = std::nan("");
    for (const OutEvents::Seen& e : m.out.seen)
    {
      if (e.id != id) continue;
      if (e.type == CLAP_EVENT_PARAM_GESTURE_BEGIN)
      {
        EXPECT_FALSE(open) << "a gesture begins inside another";
        open = true;
        ++begins;
      }
      else if (e.type == CLAP_EVENT_PARAM_GESTURE_END)
      {
        EXPECT_TRUE(open) << "a gesture ends that did not begin";
        open = false;
      }
      else
        lastValue = e.value;
    }
    EXPECT_FALSE(open) << "a gesture is left open";
    // Guards against passing on an output that holds no gestures at all.
    EXPECT_GT(begins, 0);
    // The value heard last must be the one in force, even if edits before it were left out.
    EXPECT_EQ(lastValue, m.host.Value(id));
  }
}

TEST(CLAPBindingState, SavesAndLoadsTheFortyFourBytesThroughStreamsOfAnyChunkSize)
{
  // One byte at a time, a size that does not divide 44 (the last chunk has 2 bytes), exactly the
  // whole, and more than the whole.
  for (size_t perCall : {size_t(1), size_t(3), size_t(44), size_t(1000)})
  {
    SCOPED_TRACE(perCall);
    Made m;
    m.in.Value(0, 1.25);
    m.in.Value(3, 2.0);
    m.in.Value(kBypass, 1.0);
    m.FillRamp();
    // The events need a block to take effect; all of them lie at frame 0.
    ASSERT_EQ(m.Run(8), CLAP_PROCESS_CONTINUE);
    Stream saved;
    saved.perCall = perCall;
    clap_ostream_t out = saved.Out();
    ASSERT_TRUE(m.host.state->save(m.host.plugin, &out));
    // Parameters in index order, with Steps, Offset and Invert at their defaults, then 1 for the
    // bypass.
    EXPECT_EQ(saved.bytes, StateOf({1.25, 2.0, 0.0, 2.0, 0.0}, 1));

    // A second plug-in still at its defaults, so the values found in it must come from the stream.
    Made other;
    Stream load;
    load.bytes = saved.bytes;
    load.perCall = perCall;
    clap_istream_t in = load.In();
    const int rescans = other.host.record.rescans;
    ASSERT_TRUE(other.host.state->load(other.host.plugin, &in));
    // The host is told once per load to read the values again, not once per parameter.
    EXPECT_EQ(other.host.record.rescans, rescans + 1);
    EXPECT_EQ(other.host.Value(0), 1.25);
    EXPECT_EQ(other.host.Value(3), 2.0);
    EXPECT_EQ(other.host.Value(kBypass), 1.0);
    // The hook has to hear of loaded values too, as the processing reads only what the hook took.
    EXPECT_EQ(other.plug->GetApplied().mode, 2);
  }
}

TEST(CLAPBindingState, ATruncatedLongFailingOrMalformedStateChangesNothing)
{
  // Gain and Steps differ from what the plug-in holds below (0.75 and 2), so even a partly applied
  // state would show.
  const std::vector<unsigned char> good = StateOf({1.0, 4.0, 0.5, 0.0, 1.0}, 0);
  auto withByte = [&](size_t at, unsigned char b) {
    std::vector<unsigned char> s = good;
    s[at] = b;
    return s;
  };
  std::vector<unsigned char> nan = good, longer = good, badWord = StateOf({1.0, 4.0, 0.5, 0.0, 1.0}, 2);
  // Offset 16 is the third value, so two good ones come before the bad one.
  std::memcpy(nan.data() + 16, &kNaN, 8);
  longer.push_back(0);
  const struct
  {
    const char* name;
    std::vector<unsigned char> bytes;
    size_t failAt;
  } cases[] = {
      {"empty", {}, SIZE_MAX},
      {"one byte short", std::vector<unsigned char>(good.begin(), good.end() - 1), SIZE_MAX},
      {"one byte long", longer, SIZE_MAX},
      {"a NaN value", nan, SIZE_MAX},
      {"an infinite value", withByte(7, 0x7f), SIZE_MAX},
      {"a bypass word of 2", badWord, SIZE_MAX},
      {"the stream fails midway", good, 20},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    Made m;
    // Not the default of 0.5, so a load that fell back to defaults would be noticed as well.
    m.in.Value(0, 0.75);
    m.host.params->flush(m.host.plugin, m.in.List(), m.out.List());
    // A refused load must not call the hook even with unchanged values, hence the comparison of
    // the whole list.
    const std::vector<int> hooks = m.plug->hookCalls;
    Stream s;
    s.bytes = c.bytes;
    // Small chunks make the failing case stop inside the state: failAt 20 lies within the third
    // value, after bytes have already been read.
    s.perCall = 5;
    s.failAt = c.failAt;
    clap_istream_t in = s.In();
    EXPECT_FALSE(m.host.state->load(m.host.plugin, &in));
    EXPECT_EQ(m.host.Value(0), 0.75);
    EXPECT_EQ(m.host.Value(1), 2.0);
    EXPECT_EQ(m.host.Value(kBypass), 0.0);
    EXPECT_EQ(m.plug->hookCalls, hooks);
  }
  Made m;
  Stream failing;
  failing.perCall = 4;
  // The save gets 12 bytes out in three calls of 4 before the stream fails, and has to report that
  // instead of success.
  failing.failAt = 10;
  clap_ostream_t out = failing.Out();
  EXPECT_FALSE(m.host.state->save(m.host.plugin, &out));
}
