// The built VARNOK.clap through the programs that load it from outside: the
// command-line host (list, renders, states), whose CLAP renders must equal
// the VST 3 bundle's and lv2apply's LV2 ones sample for sample, and
// Qtractor's headless plug-in scanner, a real CLAP host's.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <filesystem>

#include "plugin/VARNOK/VARNOKInfo.h"
#include "tests/plugin/PosixRegex.h"
#include "tests/plugin/SameRenderCases.h"
#include "tests/tools/host/HostTestAudio.h"
#include "tests/tools/host/RunProcess.h"
#include "tools/demo/DemoClip.h"
#include "tools/host/PresetFile.h"

namespace {

const std::string kClap = VARNOK_CLAP_MODULE;
const std::string kLV2Bundle = VARNOK_LV2_BUNDLE;
// Two parent_path steps climb from the directory of the binary to the bundle's root, as from
// X.vst3/Contents/arch to X.vst3. This needs a macro without a trailing slash: the first step
// would only take the slash off.
const std::string kVST3Bundle = std::filesystem::path(VARNOK_MODULE_DIR).parent_path().parent_path().string();
constexpr const char* kScanner = "/usr/lib/x86_64-linux-gnu/qtractor/qtractor_plugin_scan";

// Leaves the exit code to the caller, because some tests expect a run to fail and look at its
// error text.
ProcessResult Host(const std::vector<std::string>& args)
{
  return RunProcess(BuiltProgram(VST3HOST_PATH, args));
}

// lilv's lv2apply, or in a cross build (whose modules the build machine's
// programs cannot load) the project's own lv2render through the emulator.
std::vector<std::string> LV2Host()
{
  // A bare program name, so the caller must run it through something that searches PATH; the LV2
  // command below starts with env. Both programs get the same -i, -o and -c arguments, so a new
  // option has to suit both.
  if (VARNOK_BUILD_MACHINE_LOADS_MODULES) return {"lv2apply"};
  return BuiltProgram(LV2RENDER_PATH);
}

// The input is kept twice, as a file for the hosts and in memory for the comparisons. Tests hold a
// reference to dir, so the Clip must stay alive until their last file is read.
struct Clip
{
  ScratchDir dir;
  vst3host::AudioData in;
  Clip()
  {
    const demo::StereoClip clip = demo::MakeDemoClip(48000, 2.0, 0.5);
    in.sampleRate = clip.sampleRate;
    in.channels = {clip.left, clip.right};
    // 32-bit float in: lv2apply writes what it reads, vst3host float by default.
    WriteWithSndfile(dir.File("in.wav"), in, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
  }
};

}  // namespace

// The VST 3 render is the reference for the other two. Each case writes to the same three file
// names, over the results of the case before it.
TEST(CLAPTools, OneClipThroughTheVST3LV2AndCLAPBuildsGivesTheSameSamples)
{
  Clip clip;
  ScratchDir& dir = clip.dir;
  for (const SameRenderCase& c : SameRenderCases())
  {
    SCOPED_TRACE(c.name);
    std::vector<std::string> vst3 = {"render", kVST3Bundle, dir.File("in.wav"), dir.File("vst3.wav"), "--quiet"};
    std::vector<std::string> clap = {"render", kClap, dir.File("in.wav"), dir.File("clap.wav"), "--quiet"};
    // LV2_PATH replaces lilv's default search path and lists directories that hold bundles, not
    // bundles themselves. Hence the bundle's parent, and the system directory named again beside
    // it. Set through env, it applies to this one command only.
    std::vector<std::string> lv2 = {
        "/usr/bin/env", "LV2_PATH=" + std::filesystem::path(kLV2Bundle).parent_path().string() + ":/usr/lib/lv2"};
    const std::vector<std::string> lv2Host = LV2Host();
    lv2.insert(lv2.end(), lv2Host.begin(), lv2Host.end());
    lv2.insert(lv2.end(), {"-i", dir.File("in.wav"), "-o", dir.File("lv2.wav")});
    for (const auto& [name, value] : c.set)
    {
      vst3.insert(vst3.end(), {"--set", name + "=" + value});
      clap.insert(clap.end(), {"--set", name + "=" + value});
      std::string symbol = name;
      // The LV2 port symbols are the parameter names in lower case, so "Boost" is set as "boost".
      // The cast to unsigned char matters because std::tolower is undefined for negative char
      // values.
      for (char& ch : symbol) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      lv2.insert(lv2.end(), {"-c", symbol, value});
    }
    // The plug-in's URI is the positional argument and comes after all the options.
    lv2.push_back(kVARNOKLV2URI);
    // All three programs have run before the first exit code is looked at. A failure must end the
    // test here: otherwise the comparison could read a file left by the previous case.
    for (const auto& run : {Host(vst3), Host(clap), RunProcess(lv2)}) ASSERT_EQ(run.exitCode, 0) << run.err;
    ExpectSameRender(dir.File("vst3.wav"), dir.File("clap.wav"), clip.in);
    ExpectSameRender(dir.File("vst3.wav"), dir.File("lv2.wav"), clip.in);
  }
}

TEST(CLAPTools, SixtyFourBitRendersAndTheHostBypassEqualTheVST3Builds)
{
  Clip clip;
  ScratchDir& dir = clip.dir;
  const std::vector<std::vector<std::string>> options = {
      {"--bits", "64", "--encoding", "double", "--set", "Boost=12.5", "--set", "Oversampling=1", "--block", "300"},
      {"--host-bypass", "--set", "Boost=20"},
  };
  for (const auto& extra : options)
  {
    SCOPED_TRACE(extra[0]);
    for (const std::string& module : {kVST3Bundle, kClap})
    {
      // Only the module and the output name differ between the two runs; the options added below
      // are the same for both.
      std::vector<std::string> args = {
          "render", module, dir.File("in.wav"), dir.File(module == kClap ? "c.wav" : "v.wav"), "--quiet"};
      args.insert(args.end(), extra.begin(), extra.end());
      const ProcessResult r = Host(args);
      ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    const vst3host::AudioData v = ReadAudio(dir.File("v.wav"));
    const vst3host::AudioData c = ReadAudio(dir.File("c.wav"));
    // Without this check two files read as empty would count as equal. The comparison after it has
    // no tolerance: channel count, length and every sample must match.
    ASSERT_EQ(v.channels.size(), 2u);
    EXPECT_EQ(v.channels, c.channels);
  }
}

TEST(CLAPTools, TheStateHoldsTheVST3StatesBytesAndRestoresTheRender)
{
  Clip clip;
  ScratchDir& dir = clip.dir;
  const std::vector<std::string> set = {
      "--set", "Boost=20", "--set", "Frequency=4", "--set", "Output=-7.5", "--set", "Oversampling=1"};
  std::vector<std::string> save = {"save-preset", kClap, dir.File("clap.state")};
  save.insert(save.end(), set.begin(), set.end());
  std::vector<std::string> saveVST3 = {"save-preset", kVST3Bundle, dir.File("vst3.vstpreset")};
  saveVST3.insert(saveVST3.end(), set.begin(), set.end());
  for (const auto& args : {save, saveVST3})
  {
    const ProcessResult r = Host(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
  }
  const std::string state = ReadWholeFile(dir.File("clap.state"));
  // The .vstpreset file is a container with the component state inside it, while the CLAP state
  // file is the bare bytes. The preset is therefore parsed first and only its component state
  // compared.
  vst3host::PresetData preset;
  std::string error;
  ASSERT_TRUE(vst3host::ReadPresetFile(dir.File("vst3.vstpreset"), &preset, &error)) << error;
  // Has to stop the test on failure, since the shortened file below takes 43 bytes from this
  // buffer.
  ASSERT_EQ(state.size(), 44u);
  EXPECT_EQ(std::vector<uint8_t>(state.begin(), state.end()), preset.componentState);

  // A render from the state alone equals one from the settings.
  std::vector<std::string> direct = {"render", kClap, dir.File("in.wav"), dir.File("direct.wav"), "--quiet"};
  direct.insert(direct.end(), set.begin(), set.end());
  const ProcessResult a = Host(direct);
  ASSERT_EQ(a.exitCode, 0) << a.err;
  // No --set here: a setting missing from the state would stay at its default and make this render
  // differ from the direct one.
  const ProcessResult b = Host(
      {"render", kClap, dir.File("in.wav"), dir.File("restored.wav"), "--quiet", "--preset", dir.File("clap.state")});
  ASSERT_EQ(b.exitCode, 0) << b.err;
  ExpectSameRender(dir.File("direct.wav"), dir.File("restored.wav"), clip.in);

  // A state cut short is refused.
  std::FILE* f = std::fopen(dir.File("short.state").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  // One byte less than the full 44, the smallest possible cut.
  std::fwrite(state.data(), 1, 43, f);
  std::fclose(f);
  const ProcessResult c = Host({"list", kClap, "--preset", dir.File("short.state")});
  EXPECT_EQ(c.exitCode, 1);
  // Exit code 1 also stands for other failures, so the message has to show that the state was the
  // reason.
  EXPECT_NE(c.err.find("refused the state"), std::string::npos) << c.err;
}

TEST(CLAPTools, TheHostListsTheDescriptorPortsAndParametersWithTheirTexts)
{
  const ProcessResult r = Host({"list", kClap, "--set", "Frequency=2", "--set", "Output=-4"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string version = kVARNOKVersionString;
  EXPECT_NE(r.out.find("plug-in \"com.quillmarsh.varnok\": name \"VARNOK\", vendor \"Quillmarsh\", version \"" +
                       version + "\""),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("features \"audio-effect,distortion,equalizer,stereo\""), std::string::npos) << r.out;
  for (const char* port : {"input port 0: \"Main Input\", id 0, 2 channel(s), main, 64-bit, in-place pair 0",
                           "output port 0: \"Output\", id 0, 2 channel(s), main, 64-bit, in-place pair 0",
                           "latency 0",
                           "parameters: 6"})
    EXPECT_NE(r.out.find(port), std::string::npos) << port << "\n" << r.out;
  // Frequency and Output show the values set above, Frequency's 2 appearing as "100 Hz"; the other
  // rows show defaults. Two parameters are named Bypass, told apart by their ids and by the bypass
  // flag that only the last one carries.
  const struct
  {
    const char* id;
    const char* name;
    const char* display;
    const char* flags;
  } rows[] = {
      {"0", "Boost", "-16.0", "automatable"},
      {"1", "Frequency", "100 Hz", "automatable,stepped"},
      {"2", "Output", "-4.00 dB", "automatable"},
      {"3", "Oversampling", "1x", "automatable,stepped"},
      {"4", "Bypass", "On", "automatable,stepped"},
      {"1651532147", "Bypass", "Off", "automatable,stepped,bypass"},
  };
  for (const auto& row : rows)
  {
    const std::string space = "[[:space:]]+", word = "[^[:space:]]+";
    // The unquoted columns may hold anything without spaces. The newlines at both ends tie the id
    // to the start of a line and the flags to its end, so "stepped" cannot pass for
    // "stepped,bypass". Row texts become part of a regular expression, so special characters in a
    // new row need escaping.
    const std::string line = std::string("\n  ") + row.id + space + "\"" + row.name + "\"" + space + word + space +
                             "\"" + row.display + "\"" + space + word + space + word + space + word + space +
                             row.flags + "\n";
    EXPECT_TRUE(Matches(r.out, line)) << row.name << "\n" << r.out;
  }
}

TEST(CLAPTools, QtractorsScannerListsVARNOKWithTwoInputsAndTwoOutputs)
{
  if (!VARNOK_BUILD_MACHINE_LOADS_MODULES)
    GTEST_SKIP() << "the build machine's Qtractor cannot load this build's module";
  ASSERT_TRUE(std::filesystem::exists(kScanner)) << "the qtractor package is missing";
  // The scanner reads HINT:FILE lines on its standard input.
  const ProcessResult r = RunProcess({"/bin/sh", "-c", "printf 'CLAP:%s\\n' \"$1\" | \"$2\"", "scan", kClap, kScanner});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The final hexadecimal field is checked for its form only; the fields before it must match as
  // written.
  EXPECT_TRUE(Matches(r.out, "CLAP\\|VARNOK\\|2:2\\|0:0\\|6:0\\|GUI,EXT,RT\\|" + kClap + "\\|0\\|0x[0-9a-f]+"))
      << r.out << r.err;
}

TEST(CLAPTools, TheModuleExportsOnlyClapEntry)
{
  // The dynamic symbol table is what a loader sees, and --defined-only leaves out the symbols the
  // module imports.
  const ProcessResult r = RunProcess({"/usr/bin/nm", "-D", "--defined-only", kClap});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Takes the third column, so "0000000000001139 T clap_entry" gives "clap_entry". Comparing the
  // whole list makes one additional export fail the test.
  const std::vector<std::string> names = FirstGroups(r.out, "^[0-9a-f]+ [A-Za-z] ([^[:space:]]+)$");
  EXPECT_EQ(names, std::vector<std::string>{"clap_entry"}) << r.out;
}

TEST(CLAPTools, TheHostRefusesWhatIsNoUsableCLAPModule)
{
  ScratchDir dir;
  // A file that exists but is no shared library gets past the check for a missing file and fails
  // at loading, which has its own message.
  std::FILE* f = std::fopen(dir.File("text.clap").c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("not a module\n", f);
  std::fclose(f);
  // Each row needs at least two arguments, as the second one labels the failure output. Bad
  // modules and values end with 1, a command that does not apply to CLAP modules with 2.
  const struct
  {
    std::vector<std::string> args;
    int exitCode;
    const char* says;
  } cases[] = {
      {{"list", dir.File("missing.clap")}, 1, "is no CLAP module file"},
      {{"list", dir.File("text.clap")}, 1, "cannot load"},
      {{"list", kClap, "--class", "com.quillmarsh.other"}, 1, "has no plug-in 'com.quillmarsh.other'"},
      {{"list", kClap, "--set", "Boost=99"}, 1, "takes values from"},
      {{"list", kClap, "--set", "Loudness=1"}, 1, "no parameter 'Loudness'"},
      {{"check", kClap}, 2, "not a command for a CLAP module"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.args[1]);
    const ProcessResult r = Host(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}
