// The host's pieces that need no plug-in: command line, preset file format,
// parameter queues and automation lanes.
#include "tools/host/CommandLine.h"
#include "tools/host/ParameterChanges.h"
#include "tools/host/PresetFile.h"
#include "tools/host/Render.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace vst3host;

namespace {

// The vector is taken by value, so the program name put in front stays out of the caller's table.
// The count passed on includes it: {"list", "X.vst3"} reaches the parser as three entries, with
// the command at index 1 as in a real argv.
bool Parse(std::vector<const char*> args, HostOptions* options, std::string* error)
{
  args.insert(args.begin(), "vst3host");
  return ParseCommandLine(static_cast<int>(args.size()), args.data(), options, error);
}

}  // namespace

TEST(HostCommandLine, ReadsAFullRenderCommand)
{
  HostOptions o;
  std::string error;
  ASSERT_TRUE(Parse({"render",
                     "X.vst3",
                     "in.wav",
                     "out.flac",
                     "--set",
                     "Boost=12.5",
                     "--set-norm",
                     "#4=0",
                     "--automate",
                     "Output=0:0,2.5:-30",
                     "--block",
                     "64",
                     "--bits",
                     "64",
                     "--encoding",
                     "pcm16",
                     "--save-preset",
                     "p.vstpreset",
                     "--quiet"},
                    &o,
                    &error))
      << error;
  EXPECT_EQ(o.command, "render");
  EXPECT_EQ(o.bundle, "X.vst3");
  EXPECT_EQ(o.input, "in.wav");
  EXPECT_EQ(o.output, "out.flac");
  ASSERT_EQ(o.parameters.size(), 2u);
  EXPECT_EQ(o.parameters[0].key, "Boost");
  EXPECT_DOUBLE_EQ(o.parameters[0].value, 12.5);
  // Both options fill the same list in command-line order, and this flag alone tells a plain value
  // (--set) from one already scaled to 0..1 (--set-norm).
  EXPECT_FALSE(o.parameters[0].normalized);
  // The '#' stays in the key. Parsing runs without a plug-in, so whether an ID or a title exists
  // can't be decided here and is left to the commands that load one.
  EXPECT_EQ(o.parameters[1].key, "#4");
  EXPECT_TRUE(o.parameters[1].normalized);
  ASSERT_EQ(o.automation.size(), 1u);
  // "0:0,2.5:-30" splits at the comma into two points, each a pair of seconds and value: (0, 0)
  // and (2.5, -30). The times are still seconds here, while AutomationLane below works in frames.
  ASSERT_EQ(o.automation[0].points.size(), 2u);
  EXPECT_DOUBLE_EQ(o.automation[0].points[1].first, 2.5);
  EXPECT_DOUBLE_EQ(o.automation[0].points[1].second, -30.0);
  EXPECT_EQ(o.blockSize, 64);
  EXPECT_EQ(o.bits, 64);
  EXPECT_EQ(o.encoding, SampleEncoding::kPcm16);
  EXPECT_EQ(o.presetOut, "p.vstpreset");
  EXPECT_EQ(o.progress, ProgressMode::kOff);
}

TEST(HostCommandLine, RefusesBadArgumentsWithAReason)
{
  // Each row pairs an argument list with a fragment its error message must contain. The argument
  // counts in the messages leave out the command itself: "render X.vst3 in.wav" has 2 of 3. Names
  // such as "X" or "i" need no file behind them, because parsing fails first. "Boost=nan" is
  // refused even though the standard number parsers accept that spelling, and "Output=1:0,0.5:3"
  // fails because 0.5 s comes after 1 s.
  const struct
  {
    std::vector<const char*> args;
    const char* reason;
  } cases[] = {
      {{}, "no command"},
      {{"play", "X.vst3"}, "unknown command 'play'"},
      {{"render", "X.vst3", "in.wav"}, "expects 3 argument(s), got 2"},
      {{"list", "X.vst3", "--frobnicate"}, "unknown option '--frobnicate'"},
      {{"list", "X.vst3", "--set"}, "--set needs a value"},
      {{"list", "X.vst3", "--set", "Boost"}, "expects TITLE=VALUE"},
      {{"list", "X.vst3", "--set", "Boost=loud"}, "'loud' is not a number"},
      {{"list", "X.vst3", "--set", "Boost=nan"}, "is not a number"},
      {{"list", "X.vst3", "--set-norm", "Boost=1.5"}, "between 0 and 1"},
      {{"render", "X", "i", "o", "--block", "0"}, "--block expects"},
      {{"render", "X", "i", "o", "--block", "1.5"}, "--block expects"},
      {{"render", "X", "i", "o", "--bits", "48"}, "--bits expects 32 or 64"},
      {{"bench", "X", "--frames", "0"}, "--frames expects"},
      {{"bench", "X", "--frames", "2.5"}, "--frames expects"},
      {{"bench", "X", "in.wav"}, "expects 1 argument(s), got 2"},
      {{"cost", "X", "--rounds", "0"}, "--rounds expects"},
      {{"cost", "X", "--rounds", "1.5"}, "--rounds expects"},
      {{"render", "X", "i", "o", "--encoding", "mp3"}, "--encoding expects"},
      {{"render", "X", "i", "o", "--automate", "Output=1:0,0.5:3"}, "ascending"},
      {{"render", "X", "i", "o", "--automate", "Output=-1:0"}, "non-negative"},
      {{"render", "X", "i", "o", "--automate", "Output=1"}, "is not SECONDS:VALUE"},
      {{"render", "X", "i", "o", "--automate-norm", "Output=0:2"}, "between 0 and 1"},
      {{"list", "X.vst3", "--host-bypass"}, "render command only"},
  };
  for (const auto& c : cases)
  {
    // Options and error are new for each case, so a message left by an earlier row can't satisfy
    // the search below.
    HostOptions o;
    std::string error;
    std::string joined;
    for (const char* a : c.args) joined += std::string(a) + " ";
    SCOPED_TRACE(joined);
    EXPECT_FALSE(Parse(c.args, &o, &error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

namespace {

PresetData SamplePreset()
{
  PresetData p;
  // The fifth byte is zero, so the ID has to be handled as 16 raw bytes; code that took it for a C
  // string would stop after four. In hex it gives 32 characters, with 'O' as 4F and '1' as 31.
  const char cid[16] = {'\xF2', '\xAE', '\xE7', '\x0D', 0, '\xDE', 'O', 'N', 'Q', 'm', 's', 'h', 'V', 'R', 'K', '1'};
  p.classId = ClassIdToHex(cid);
  // The two states differ in length, 5 and 3 bytes, so offsets or sizes swapped between the chunks
  // show up in the layout test.
  p.componentState = {1, 2, 3, 4, 5};
  p.controllerState = {9, 8, 7};
  p.hasControllerState = true;
  return p;
}

// Overwrites bytes in place, lowest first, without growing the buffer, so at + bytes must not
// exceed its size. Writing 1u << 30 over 8 bytes gives 00 00 00 40 00 00 00 00.
void PutLE(std::vector<uint8_t>& b, size_t at, uint64_t v, int bytes)
{
  for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

TEST(HostPresetFile, LaysOutHeaderChunksAndList)
{
  const PresetData p = SamplePreset();
  EXPECT_EQ(p.classId, "F2AEE70D00DE4F4E516D736856524B31");
  const std::vector<uint8_t> bytes = EncodePresetFile(p);
  // 48-byte header, 5 + 3 data bytes, list header 8, two entries of 20.
  ASSERT_EQ(bytes.size(), 48u + 8u + 8u + 40u);
  EXPECT_EQ(std::memcmp(bytes.data(), "VST3", 4), 0);
  EXPECT_EQ(bytes[4], 1);  // format version, little-endian
  EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 40), p.classId);
  EXPECT_EQ(bytes[40], 56);  // the list follows the data
  EXPECT_EQ(std::memcmp(bytes.data() + 56, "List", 4), 0);
  EXPECT_EQ(bytes[60], 2);
  EXPECT_EQ(std::memcmp(bytes.data() + 64, "Comp", 4), 0);
  // An entry is a 4-byte name, an 8-byte offset and an 8-byte size, which puts the first one's
  // fields at 64, 68 and 76 and the second entry at 84. Offsets count from the start of the file.
  // The numbers in this sample fit in one byte, so checking the low byte is enough.
  EXPECT_EQ(bytes[68], 48);  // offset
  EXPECT_EQ(bytes[76], 5);   // size
  EXPECT_EQ(std::memcmp(bytes.data() + 84, "Cont", 4), 0);
  // The controller state follows the component state without padding: 48 + 5 = 53.
  EXPECT_EQ(bytes[88], 53);
  EXPECT_EQ(bytes[96], 3);

  PresetData back;
  std::string error;
  ASSERT_TRUE(DecodePresetFile(bytes, &back, &error)) << error;
  EXPECT_EQ(back.classId, p.classId);
  EXPECT_EQ(back.componentState, p.componentState);
  EXPECT_TRUE(back.hasControllerState);
  EXPECT_EQ(back.controllerState, p.controllerState);
}

TEST(HostPresetFile, RefusesDamagedFiles)
{
  const std::vector<uint8_t> good = EncodePresetFile(SamplePreset());
  // The undamaged file is 104 bytes: the list offset sits at 40, the list at 56, its entry count
  // at 60. Cutting 30 bytes leaves 74, too few for two entries. The wrapping offset is 2^64 - 3;
  // adding the chunk size of 5 overflows to 2, so a bounds check on the plain sum would let it
  // through.
  const struct
  {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    const char* reason;
  } cases[] = {
      {"empty", [](auto& b) { b.clear(); }, "no \"VST3\" header"},
      {"cut inside the header", [](auto& b) { b.resize(30); }, "no \"VST3\" header"},
      {"wrong magic", [](auto& b) { b[0] = 'X'; }, "no \"VST3\" header"},
      {"class ID not hex", [](auto& b) { b[10] = 'Z'; }, "no valid class ID"},
      {"list offset past the end", [](auto& b) { PutLE(b, 40, 1u << 30, 8); }, "chunk list missing"},
      {"list offset inside the header", [](auto& b) { PutLE(b, 40, 12, 8); }, "chunk list missing"},
      {"list cut off", [](auto& b) { b.erase(b.end() - 30, b.end()); }, "longer than the file"},
      {"entry count huge", [](auto& b) { PutLE(b, 60, 0xFFFFFFFFu, 4); }, "longer than the file"},
      {"chunk size past the list", [](auto& b) { PutLE(b, 72, 1000, 8); }, "outside the data area"},
      {"chunk offset wraps around", [](auto& b) { PutLE(b, 68, ~0ull - 2, 8); }, "outside the data area"},
      {"no component chunk", [](auto& b) { std::memcpy(b.data() + 64, "Junk", 4); }, "no component state"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    // Damage is done to a new copy, so cases don't add up and can be reordered.
    std::vector<uint8_t> bytes = good;
    c.damage(bytes);
    PresetData p;
    std::string error;
    EXPECT_FALSE(DecodePresetFile(bytes, &p, &error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

TEST(HostParameterChanges, QueuesKeepPointsInOrderAndNeverGrow)
{
  // Room for two parameters with three points each. Both limits are reached below, and AddPoint
  // reports a full container by returning false.
  ParameterChanges changes(2, 3);
  EXPECT_TRUE(changes.AddPoint(7, 100, 0.5));
  EXPECT_TRUE(changes.AddPoint(7, 10, 0.1));
  EXPECT_TRUE(changes.AddPoint(7, 100, 0.9));  // same offset: replaces
  EXPECT_TRUE(changes.AddPoint(3, 0, 1.0));
  EXPECT_FALSE(changes.AddPoint(5, 0, 1.0));  // no third queue
  ASSERT_EQ(changes.getParameterCount(), 2);
  // Queues are indexed in the order their parameters first appeared, not by ID: 7 came before 3,
  // so it is index 0.
  auto* q = changes.getParameterData(0);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->getParameterId(), 7u);
  ASSERT_EQ(q->getPointCount(), 2);
  Steinberg::int32 offset = -1;
  double value = -1;
  EXPECT_EQ(q->getPoint(0, offset, value), Steinberg::kResultOk);
  EXPECT_EQ(offset, 10);
  EXPECT_EQ(value, 0.1);
  EXPECT_EQ(q->getPoint(1, offset, value), Steinberg::kResultOk);
  EXPECT_EQ(offset, 100);
  EXPECT_EQ(value, 0.9);
  EXPECT_NE(q->getPoint(2, offset, value), Steinberg::kResultOk);
  EXPECT_EQ(changes.getParameterData(2), nullptr);

  // Offset 50 is the third point beside 10 and 100, which fills the queue. Offset 60 would be a
  // fourth and is refused, whereas the earlier repeat of 100 took no extra room.
  EXPECT_TRUE(changes.AddPoint(7, 50, 0.2));
  EXPECT_FALSE(changes.AddPoint(7, 60, 0.3));  // queue full

  changes.Clear();
  EXPECT_EQ(changes.getParameterCount(), 0);
  // ID 5 was refused while both queues were taken and fits after Clear. It gets index 0, which ID
  // 7 held before, and the point count of 1 shows that none of the old points remain.
  EXPECT_TRUE(changes.AddPoint(5, 0, 0.25));
  EXPECT_EQ(changes.getParameterData(0)->getParameterId(), 5u);
  EXPECT_EQ(changes.getParameterData(0)->getPointCount(), 1);
}

TEST(HostAutomation, HoldsOutsideAndInterpolatesBetweenPoints)
{
  AutomationLane lane;
  // Two points on frame 200 make a jump: the ramp up to it heads for 0.6, so frame 199 gives 0.2 +
  // 0.4 * 99 / 100 = 0.596, while frame 200 itself takes the later point, 1.0. Before the first
  // point and after the last, the nearest value holds.
  lane.points = {{100, 0.2}, {200, 0.6}, {200, 1.0}, {300, 0.0}};
  const struct
  {
    int64_t frame;
    double value;
  } cases[] = {{0, 0.2}, {100, 0.2}, {150, 0.4}, {199, 0.596}, {200, 1.0}, {250, 0.5}, {300, 0.0}, {10000, 0.0}};
  for (const auto& c : cases) EXPECT_NEAR(lane.ValueAt(c.frame), c.value, 1e-12) << "frame " << c.frame;
}
