// vst3host driving the built VARNOK bundle: what it lists, what a render
// sounds like, presets, automation, and the refusals that need a real
// plug-in (parameter titles and ranges, channel counts, output files).
#include "tests/tools/host/HostTestAudio.h"
#include "tests/tools/host/RunProcess.h"
#include "tools/host/PresetFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

// The module's folder lies two levels below the bundle, hence two parent steps. A trailing slash
// in VARNOK_MODULE_DIR would use up one of them and leave the path one level too deep.
const std::string kBundle = std::filesystem::path(VARNOK_MODULE_DIR).parent_path().parent_path().string();

// Runs the host as a separate process. The tests judge it by its exit code, the text on its two
// streams and the files it leaves, so nothing loaded or set in one call carries over to the next
// except through files.
ProcessResult Host(const std::vector<std::string>& args)
{
  return RunProcess(BuiltProgram(VST3HOST_PATH, args));
}

// id -> normalized value, from the list command's parameter table.
std::map<long, double> ListedValues(const std::string& listing)
{
  std::map<long, double> values;
  std::istringstream lines(listing);
  std::string line;
  bool inTable = false;
  while (std::getline(lines, line))
  {
    // Matches the table's heading row, two spaces and then "id". Lines above it are skipped, so
    // numbers in the factory and class text can't be taken for parameters.
    if (line.rfind("  id ", 0) == 0)
    {
      inTable = true;
      continue;
    }
    if (!inTable) continue;
    std::istringstream fields(line);
    long id = 0;
    std::string title;
    double normalized = 0;
    // The title is read as a single word: one with a space in it would put text where the number
    // is expected, and the row would be dropped without notice. Rows that don't parse are left
    // out, and columns after the third are ignored.
    if (fields >> id >> title >> normalized) values[id] = normalized;
  }
  return values;
}

// GoogleTest builds a new fixture object for each test, so each has its own scratch directory
// object and can reuse names such as in.wav.
class HostWithVarnok : public ::testing::Test
{
protected:
  ScratchDir dir;
};

}  // namespace

TEST_F(HostWithVarnok, ListsTheClassAndTheSevenHostParameters)
{
  const ProcessResult r = Host({"list", kBundle});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("factory: vendor \"Quillmarsh\""), std::string::npos);
  EXPECT_NE(r.out.find("class 0: \"VARNOK\", category \"Audio Module Class\", sub-categories \"Fx\""),
            std::string::npos);
  EXPECT_NE(r.out.find("cid F2AEE70D00DE4F4E516D736856524B31"), std::string::npos);
  EXPECT_NE(r.out.find("parameters: 7"), std::string::npos);
  // Comparing whole maps makes a missing or an additional ID fail as well as a wrong value. Exact
  // equality works because 0, 0.5 and 1 survive being printed as decimals. ID 2 is Output, whose
  // range of -30 to 30 puts 0 dB at 0.5.
  const std::map<long, double> expected = {
      {0x70727374, 0.0}, {0x62706173, 0.0}, {0, 0.0}, {1, 0.0}, {2, 0.5}, {3, 0.0}, {4, 1.0}};
  EXPECT_EQ(ListedValues(r.out), expected);
}

TEST_F(HostWithVarnok, PluginBypassOffPassesTheInputMinusTheOffset)
{
  // 64-bit processing and 64-bit files: the comparison is exact.
  const struct
  {
    int channels;
    std::string block;
  } cases[] = {{2, "512"}, {1, "37"}};
  // The clip has 12000 frames, a multiple of neither block size: blocks of 512 leave 224 frames
  // for the last one and blocks of 37 leave 12. The frame count checked below therefore also
  // covers a short final block.
  for (const auto& c : cases)
  {
    SCOPED_TRACE(std::to_string(c.channels) + " channel(s), block " + c.block);
    const vst3host::AudioData in = SineAudio(c.channels, 48000, 0.25, 441.0, 0.5);
    ASSERT_TRUE(WriteDoubleWav(dir.File("in.wav"), in));
    const ProcessResult r = Host({"render",
                                  kBundle,
                                  dir.File("in.wav"),
                                  dir.File("out.wav"),
                                  "--set",
                                  "Bypass=0",
                                  "--bits",
                                  "64",
                                  "--encoding",
                                  "double",
                                  "--block",
                                  c.block});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const vst3host::AudioData out = ReadAudio(dir.File("out.wav"));
    ASSERT_EQ(out.NumChannels(), c.channels);
    ASSERT_EQ(out.NumFrames(), in.NumFrames());
    EXPECT_EQ(out.sampleRate, 48000);
    // Mismatches are counted and checked once, so a failure prints one number instead of up to
    // 24000 messages. The length checks above have to stop the test first, because the loop
    // indexes the output by the input's size.
    size_t mismatches = 0;
    for (int ch = 0; ch < c.channels; ++ch)
      for (size_t i = 0; i < in.channels[ch].size(); ++i)
        mismatches += out.channels[ch][i] != in.channels[ch][i] - 1e-10;
    EXPECT_EQ(mismatches, 0u);
  }
}

TEST_F(HostWithVarnok, HostBypassPassesTheInputUnchanged)
{
  const vst3host::AudioData in = SineAudio(2, 44100, 0.2, 300.0, 0.3);
  ASSERT_TRUE(WriteDoubleWav(dir.File("in.wav"), in));
  const ProcessResult r = Host({"render",
                                kBundle,
                                dir.File("in.wav"),
                                dir.File("out.wav"),
                                "--host-bypass",
                                "--bits",
                                "64",
                                "--encoding",
                                "double"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const vst3host::AudioData out = ReadAudio(dir.File("out.wav"));
  ASSERT_EQ(out.NumFrames(), in.NumFrames());
  // Compares all samples for exact equality. Unlike the plug-in's own Bypass=0 path in the test
  // above, this one must not subtract 1e-10.
  EXPECT_EQ(out.channels, in.channels);
}

TEST_F(HostWithVarnok, DefaultsGiveALowLevelSineAbout1021TimesWithItsPolarity)
{
  const vst3host::AudioData in = SineAudio(2, 48000, 2.0, 1000.0, 0.001);
  ASSERT_TRUE(WriteDoubleWav(dir.File("in.wav"), in));
  for (const std::string bits : {"32", "64"})
  {
    SCOPED_TRACE(bits + "-bit");
    const ProcessResult r =
        Host({"render", kBundle, dir.File("in.wav"), dir.File("out.wav"), "--bits", bits, "--encoding", "double"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const vst3host::AudioData out = ReadAudio(dir.File("out.wav"));
    // This has to be an ASSERT: the gain is measured over frames 48000 to 96000, the second half
    // of the two-second clip, and a shorter output would not cover that window.
    ASSERT_EQ(out.NumFrames(), in.NumFrames());
    // The smoothers start from zero; after a second they have settled.
    for (int c = 0; c < 2; ++c) EXPECT_NEAR(GainAgainst(in, out, c, 48000, 96000), 1.021, 0.005) << "channel " << c;
  }
}

TEST_F(HostWithVarnok, AutomationReachesTheProcessor)
{
  // Output glides from 0 dB to -30 dB over the first second, then holds.
  const vst3host::AudioData in = SineAudio(2, 48000, 2.0, 1000.0, 0.001);
  ASSERT_TRUE(WriteDoubleWav(dir.File("in.wav"), in));
  const ProcessResult r = Host({"render",
                                kBundle,
                                dir.File("in.wav"),
                                dir.File("out.wav"),
                                "--automate",
                                "Output=0:0,1:-30",
                                "--encoding",
                                "double",
                                "--block",
                                "256"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const vst3host::AudioData out = ReadAudio(dir.File("out.wav"));
  // Frames 84000 to 96000 start 0.75 s after the ramp ends, so the smoothing has had time to
  // settle. The expected gain is 1.021 * 0.0316, about 0.0323.
  EXPECT_NEAR(GainAgainst(in, out, 0, 84000, 96000), 1.021 * std::pow(10.0, -30.0 / 20.0), 0.002);
  // Half-way the ramp stands at -15 dB; the plug-in's smoothing lags it by
  // a few dB.
  const double middle = GainAgainst(in, out, 0, 23520, 24480);
  // The bounds are lopsided around -15 dB because the gain is falling and a lagging smoother reads
  // too loud: 1 dB of room below, 5 dB above. In numbers the gain must lie between about 0.162 and
  // 0.323, where an exact ramp would give 0.182.
  EXPECT_GT(middle, 1.021 * std::pow(10.0, -16.0 / 20.0));
  EXPECT_LT(middle, 1.021 * std::pow(10.0, -10.0 / 20.0));
}

TEST_F(HostWithVarnok, PresetSavedAndLoadedBackRestoresTheValues)
{
  const std::string preset = dir.File("p.vstpreset");
  // Mixes the ways to name and give a value: by title in plain units, by title normalized, and by
  // ID with '#'. The values differ from the listed defaults, so a preset that failed to load can't
  // pass the checks below.
  ProcessResult r = Host({"save-preset",
                          kBundle,
                          preset,
                          "--set",
                          "Boost=10",
                          "--set",
                          "Frequency=3",
                          "--set",
                          "Output=-6.5",
                          "--set-norm",
                          "Oversampling=1",
                          "--set",
                          "#4=0"});
  ASSERT_EQ(r.exitCode, 0) << r.err;

  vst3host::PresetData data;
  std::string error;
  ASSERT_TRUE(vst3host::ReadPresetFile(preset, &data, &error)) << error;
  EXPECT_EQ(data.classId, "F2AEE70D00DE4F4E516D736856524B31");
  EXPECT_EQ(data.componentState.size(), 44u);
  EXPECT_TRUE(data.hasControllerState);
  // The plug-in hands out the same 44 bytes for both chunks, so a change to the state's format
  // changes both and the size expected above.
  EXPECT_EQ(data.controllerState, data.componentState);

  // A new process lists the values, so they can only have come from the preset file.
  r = Host({"list", kBundle, "--preset", preset});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::map<long, double> values = ListedValues(r.out);
  // Plain values map linearly onto the range: Boost 10 in -16 .. 32 is (10 + 16) / 48, and Output
  // -6.5 in -30 .. 30 is (-6.5 + 30) / 60.
  EXPECT_NEAR(values.at(0), 26.0 / 48.0, 1e-6);  // the listing shows six decimals
  EXPECT_NEAR(values.at(1), 0.5, 1e-6);
  EXPECT_NEAR(values.at(2), 23.5 / 60.0, 1e-6);
  EXPECT_EQ(values.at(3), 1.0);
  EXPECT_EQ(values.at(4), 0.0);

  // The loaded state drives the processing too: Bypass 0 from the preset
  // passes the input through.
  const vst3host::AudioData in = SineAudio(2, 48000, 0.1, 1000.0, 0.25);
  ASSERT_TRUE(WriteDoubleWav(dir.File("in.wav"), in));
  r = Host({"render",
            kBundle,
            dir.File("in.wav"),
            dir.File("out.wav"),
            "--preset",
            preset,
            "--bits",
            "64",
            "--encoding",
            "double",
            "--save-preset",
            dir.File("after.vstpreset")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const vst3host::AudioData out = ReadAudio(dir.File("out.wav"));
  ASSERT_EQ(out.NumFrames(), in.NumFrames());
  // One sample is enough to tell the paths apart: the exact 1e-10 offset belongs to Bypass=0,
  // while the default is 1. No --set is given here, so the setting comes from the preset alone.
  EXPECT_EQ(out.channels[1][100], in.channels[1][100] - 1e-10);
  vst3host::PresetData after;
  ASSERT_TRUE(vst3host::ReadPresetFile(dir.File("after.vstpreset"), &after, &error)) << error;
  // Rendering must leave the loaded state as it was: what is saved after the run matches the
  // original byte for byte.
  EXPECT_EQ(after.componentState, data.componentState);
}

TEST_F(HostWithVarnok, ReadsAiffAndFlacAndKeepsTheRate)
{
  // 24-bit files: the pass-through matches to the file's resolution.
  const vst3host::AudioData in = SineAudio(2, 44100, 0.1, 500.0, 0.5);
  for (const auto& [name, format] : {std::pair<std::string, int>{"in.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24},
                                     std::pair<std::string, int>{"in.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24}})
  {
    SCOPED_TRACE(name);
    ASSERT_TRUE(WriteWithSndfile(dir.File(name), in, format));
    // The reference is the file read back, not the generated sine, because storing it in 24 bits
    // has already rounded the samples.
    const vst3host::AudioData stored = ReadAudio(dir.File(name));
    const ProcessResult r =
        Host({"render", kBundle, dir.File(name), dir.File("out.wav"), "--set", "Bypass=0", "--encoding", "double"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const vst3host::AudioData out = ReadAudio(dir.File("out.wav"));
    EXPECT_EQ(out.sampleRate, 44100);
    ASSERT_EQ(out.NumFrames(), stored.NumFrames());
    double worst = 0.0;
    for (int c = 0; c < 2; ++c)
      for (size_t i = 0; i < stored.channels[c].size(); ++i)
        worst = std::max(worst, std::fabs(out.channels[c][i] - stored.channels[c][i]));
    // The bound is just under one 24-bit step, 2^-23 or about 1.19e-7, and it also absorbs the
    // plug-in's 1e-10 offset.
    EXPECT_LT(worst, 1e-7);  // 32-bit processing of 24-bit samples
  }
}

TEST_F(HostWithVarnok, ProgressIsShownWhenAskedFor)
{
  ASSERT_TRUE(WriteDoubleWav(dir.File("in.wav"), SineAudio(2, 48000, 0.5, 100.0, 0.1)));
  const ProcessResult r = Host({"render", kBundle, dir.File("in.wav"), dir.File("out.flac"), "--progress"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Progress goes to stderr, which leaves stdout free for results. It has to reach 100% and not
  // stop at the last update before the end.
  EXPECT_NE(r.err.find("rendering 100%"), std::string::npos) << r.err;
  EXPECT_EQ(ReadAudio(dir.File("out.flac")).NumFrames(), 24000);
}

TEST_F(HostWithVarnok, BenchPrintsTheSecondsInsideTheProcessCallsAndTheBundle)
{
  const ProcessResult r = Host({"bench", kBundle, "--frames", "48000", "--block", "256", "--set", "Oversampling=1"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::istringstream line(r.out);
  double seconds = -1.0;
  std::string bundle;
  // The line holds the seconds and then the bundle path. Extraction stops at whitespace, so the
  // comparison below needs a build path without spaces.
  ASSERT_TRUE(line >> seconds >> bundle) << r.out;
  EXPECT_GT(seconds, 0.0);
  EXPECT_LT(seconds, 10.0);
  EXPECT_EQ(bundle, kBundle);
  // Boost ends at 32, so 99 is refused: bench checks parameter values like the other commands and
  // doesn't time a run with a wrong setting.
  EXPECT_EQ(Host({"bench", kBundle, "--set", "Boost=99"}).exitCode, 1);
}

// One line per case of the cost table, each with the seconds spent inside the
// process calls for its audio (here a second, in whole blocks).
TEST_F(HostWithVarnok, CostPrintsEachCaseOfTheCostTable)
{
  const ProcessResult r = Host({"cost", kBundle, "--rounds", "1", "--frames", "48000"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::istringstream lines(r.out);
  std::string line;
  int cases = 0;
  while (std::getline(lines, line))
  {
    SCOPED_TRACE(line);
    ASSERT_EQ(line.rfind("case|", 0), 0u);
    // Finds the last two bars from the right, whatever fields come before them; the second search
    // starts one character earlier so as not to find the same bar again. In "case|x|0.25|1.0" the
    // bars are at 6 and 11, and the text between them is 0.25.
    const size_t audio = line.rfind('|'), seconds = line.rfind('|', audio - 1);
    EXPECT_GT(std::stod(line.substr(seconds + 1, audio - seconds - 1)), 0.0);
    // 48000 frames hold 93 whole blocks, and 93 * 512 = 47616 frames last 0.992 s, which prints as
    // 1.0.
    EXPECT_EQ(line.substr(audio + 1), "1.0");  // 93 blocks of 512 frames
    ++cases;
  }
  // Checked after the loop because empty output would never enter it and would otherwise pass.
  EXPECT_EQ(cases, 5);
}

TEST_F(HostWithVarnok, RefusesWhatThePluginCannotTake)
{
  ASSERT_TRUE(WriteDoubleWav(dir.File("in.wav"), SineAudio(2, 48000, 0.05, 100.0, 0.1)));
  ASSERT_TRUE(WriteDoubleWav(dir.File("three.wav"), SineAudio(3, 48000, 0.05, 100.0, 0.1)));
  // The temporary stream is closed at the end of this statement, so the text is on file before the
  // host reads it. It begins with the right four letters but is 21 bytes long, less than the
  // 48-byte header.
  std::ofstream(dir.File("bad.vstpreset")) << "VST3 but nothing else";
  // A well-formed preset with a state as long as VARNOK's own, 44 bytes, so the class ID is what
  // gives it away.
  vst3host::PresetData foreign;
  foreign.classId = std::string(32, '0');
  foreign.componentState.assign(44, 0);
  std::string error;
  ASSERT_TRUE(vst3host::WritePresetFile(dir.File("foreign.vstpreset"), foreign, &error));
  const std::string in = dir.File("in.wav"), out = dir.File("out.wav");

  // Values just outside a range are tried at both ends, -30.5 and 33, the latter in the second
  // point of a lane, which shows that the check goes past the first. Range messages carry the
  // title and limits from the plug-in, so changing a parameter's range means changing these texts.
  const struct
  {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"render", kBundle, in, out, "--set", "Loudness=3"}, "unknown parameter 'Loudness'"},
      {{"render", kBundle, in, out, "--set", "#12345=0"}, "no parameter with ID '12345'"},
      {{"render", kBundle, in, out, "--set", "Boost=40"}, "value 40 is out of range for 'Boost' (-16 .. 32)"},
      {{"render", kBundle, in, out, "--set", "Output=-30.5"}, "out of range for 'Output' (-30 .. 30)"},
      {{"render", kBundle, in, out, "--automate", "Boost=0:0,1:33"}, "--automate: value 33 is out of range"},
      {{"render", kBundle, dir.File("three.wav"), out}, "'VARNOK' does not take 3 channel(s) in and out"},
      {{"render", kBundle, in, dir.File("out.mp3")}, "must end in .wav or .flac"},
      {{"render", kBundle, in, dir.File("out.flac"), "--encoding", "float"}, "does not fit this file type"},
      {{"render", kBundle, in, dir.File("no/such/dir/out.wav")}, "cannot write audio file"},
      {{"render", kBundle, in, out, "--class", "Other"}, "no audio effect class named 'Other'"},
      {{"list", kBundle, "--preset", dir.File("none.vstpreset")}, "cannot open preset file"},
      {{"list", kBundle, "--preset", dir.File("bad.vstpreset")}, "not a VST 3 preset file"},
      {{"list", kBundle, "--preset", dir.File("foreign.vstpreset")}, "the preset belongs to class 0000"},
      {{"save-preset", kBundle, dir.File("no/such/dir/p.vstpreset")}, "cannot write preset file"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.message);
    const ProcessResult r = Host(c.args);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("vst3host: error: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

TEST_F(HostWithVarnok, PassesEveryConformanceCheck)
{
  const ProcessResult r = Host({"check", kBundle});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_EQ(r.out.find("FAILED"), std::string::npos) << r.out;
  // The text runs from the last check's line into the summary, so it pins the order as well as the
  // total. Adding or removing a conformance check means updating the 15 here; without it, a run
  // that skipped checks would still show no "FAILED".
  EXPECT_NE(r.out.find("references released: ok\n15 passed, 0 failed\n"), std::string::npos) << r.out;
}
