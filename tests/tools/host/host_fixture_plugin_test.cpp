// vst3host against a module with a separate edit controller, a plain
// IPluginFactory and a latency: see fixture_plugin.cpp.
#include "tests/tools/host/HostTestAudio.h"
#include "tests/tools/host/RunProcess.h"

#include <gtest/gtest.h>

namespace {

ProcessResult Host(const std::vector<std::string>& args)
{
  return RunProcess(BuiltProgram(VST3HOST_PATH, args));
}

}  // namespace

TEST(HostWithSeparateController, ListsTheClassesOfAPlainFactory)
{
  const ProcessResult r = Host({"list", FIXTURE_PLUGIN});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("factory: vendor \"Fixture Works\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("class 0: \"Fixture Delay\", category \"Audio Module Class\""), std::string::npos);
  EXPECT_NE(r.out.find("class 1: \"Fixture Delay Controller\", category \"Component Controller Class\""),
            std::string::npos);
  EXPECT_NE(r.out.find("latency 7"), std::string::npos);
  // Normalised 0.5 is displayed as 1.000, so the displayed gain is twice the normalised value; the
  // tests below rely on this.
  EXPECT_NE(r.out.find("\"Gain\"                 0.500000   \"1.000\""), std::string::npos) << r.out;
}

TEST(HostWithSeparateController, CompensatesTheLatencyForEveryBlockSize)
{
  ScratchDir dir;
  const vst3host::AudioData in = SineAudio(2, 48000, 0.05, 700.0, 0.5);
  ASSERT_TRUE(WriteDoubleWav(dir.File("in.wav"), in));
  // Sizes above, below and equal to the latency of 7 frames, and the smallest possible one. The
  // 2400 input frames are no multiple of 512 or 7, so those runs also end in a shorter block (352
  // and 6 frames).
  for (const std::string block : {"512", "5", "7", "1"})
  {
    SCOPED_TRACE("block " + block);
    const ProcessResult r = Host({"render",
                                  FIXTURE_PLUGIN,
                                  dir.File("in.wav"),
                                  dir.File("out.wav"),
                                  "--set",
                                  "Gain=0.5",
                                  "--bits",
                                  "64",
                                  "--encoding",
                                  "double",
                                  "--block",
                                  block});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const vst3host::AudioData out = ReadAudio(dir.File("out.wav"));
    // Equal lengths mean that the 7 frames of delay neither lengthen the output nor cut off its
    // end.
    ASSERT_EQ(out.NumFrames(), in.NumFrames());
    // Exact comparison works because halving a double loses nothing here and the file stores
    // 64-bit doubles. An output shifted by even one frame would give many mismatches; counting
    // them yields one failure per block size instead of thousands.
    size_t mismatches = 0;
    for (int c = 0; c < 2; ++c)
      for (size_t i = 0; i < in.channels[c].size(); ++i) mismatches += out.channels[c][i] != 0.5 * in.channels[c][i];
    EXPECT_EQ(mismatches, 0u);
  }
}

TEST(HostWithSeparateController, ThePresetReachesProcessorAndController)
{
  ScratchDir dir;
  const std::string preset = dir.File("gain.vstpreset");
  // --set-norm takes the normalised value, whereas --set in the test above takes the displayed
  // one: 0.25 here and 0.5 there are the same gain.
  ProcessResult r = Host({"save-preset", FIXTURE_PLUGIN, preset, "--set-norm", "Gain=0.25"});
  ASSERT_EQ(r.exitCode, 0) << r.err;

  // The controller learns the value from the component state.
  r = Host({"list", FIXTURE_PLUGIN, "--preset", preset});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The default would read 0.500000 and "1.000", so this line can only come from the preset.
  EXPECT_NE(r.out.find("\"Gain\"                 0.250000   \"0.500\""), std::string::npos) << r.out;

  // And the processor plays with it.
  const vst3host::AudioData in = SineAudio(1, 44100, 0.02, 300.0, 0.8);
  ASSERT_TRUE(WriteDoubleWav(dir.File("in.wav"), in));
  r = Host({"render",
            FIXTURE_PLUGIN,
            dir.File("in.wav"),
            dir.File("out.wav"),
            "--preset",
            preset,
            "--bits",
            "64",
            "--encoding",
            "double"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const vst3host::AudioData out = ReadAudio(dir.File("out.wav"));
  ASSERT_EQ(out.NumChannels(), 1);
  // Normalised 0.25 is a gain of 0.5. With the preset ignored, the default gain of 1 would return
  // the input unchanged; the sine is far from zero at frame 100, so silence would fail too.
  EXPECT_EQ(out.channels[0][100], 0.5 * in.channels[0][100]);
}

// The fixture has no editor, no sub-categories and a display text its
// controller cannot read back: the conformance checks name each fault.
TEST(HostWithSeparateController, ConformanceChecksNameTheFixturesFaults)
{
  const ProcessResult r = Host({"check", FIXTURE_PLUGIN});
  // Failed checks make the exit code 1, yet the report still runs to its end, as the totals below
  // show.
  EXPECT_EQ(r.exitCode, 1);
  // A trailing newline pins the end of a message; the 'Gain' entry has none and matches only the
  // beginning. The last entry spans two lines, so the totals must directly follow the reference
  // check, and their 3 failures are exactly the three FAILED lines listed here.
  for (const char* line : {"factory and class info: FAILED: 'Fixture Delay' lacks sub-categories or a version\n",
                           "parameter info and text round trip: FAILED: 'Gain' (#10): its default text",
                           "editor view and platform type: FAILED: createView(\"editor\") answered no view\n",
                           "state round trip: ok\n",
                           "references released: ok\n12 passed, 3 failed\n"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
}
