// The built LV2 bundle through the LV2 tools a user has: the schema
// validator, lv2info, and lv2apply, whose renders must equal the VST 3
// bundle's (vst3host) sample for sample, as the project's own lv2render's
// must (the one LV2 host that runs a cross build's module).
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "plugin/VARNOK/VARNOKLV2.h"
#include "tests/plugin/PosixRegex.h"
#include "tests/plugin/SameRenderCases.h"
#include "tests/tools/host/HostTestAudio.h"
#include "tests/tools/host/RunProcess.h"
#include "tools/demo/DemoClip.h"

namespace {

// Runs command-line programs as child processes and judges them by exit code, printed text and the
// audio files they write. LV2Tool wraps the commands that look the plug-in up by its URI, while
// the validator and vst3host get plain paths through RunProcess. The render test passes its data
// through WAV files in a scratch directory: one shared input, and two outputs that each case
// overwrites and reads back before the next one starts.
const std::string kLV2Bundle = VARNOK_LV2_BUNDLE;
// Two levels up from the module's directory: a path such as X/Contents/arch gives X, the bundle
// itself.
const std::string kVST3Bundle = std::filesystem::path(VARNOK_MODULE_DIR).parent_path().parent_path().string();

// Setting LV2_PATH replaces the default search path, so both directories must be named. Its
// entries are directories that contain bundles, hence the bundle's parent. The variable is set
// through env and so holds for the child process only.
ProcessResult LV2Tool(std::vector<std::string> args)
{
  // The lilv tools find bundles through LV2_PATH; the core vocabulary lives
  // in /usr/lib/lv2.
  args.insert(
      args.begin(),
      {"/usr/bin/env", "LV2_PATH=" + std::filesystem::path(kLV2Bundle).parent_path().string() + ":/usr/lib/lv2"});
  return RunProcess(args);
}

// The LV2 hosts that render the built bundle: the project's own lv2render,
// and lilv's lv2apply where the build machine's programs can load this
// build's modules (not in a cross build).
std::vector<std::vector<std::string>> LV2Hosts()
{
  std::vector<std::vector<std::string>> hosts = {BuiltProgram(LV2RENDER_PATH)};
  if (VARNOK_BUILD_MACHINE_LOADS_MODULES) hosts.insert(hosts.begin(), {"lv2apply"});
  return hosts;
}

// A last line without a newline still counts, blank lines stay as empty strings, and empty text
// gives no lines.
std::vector<std::string> Lines(const std::string& text)
{
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

TEST(LV2Tools, TheTurtleValidatesAgainstTheWholeSchemaSet)
{
  // The machine's own architecture: another one's copy of the package may be
  // installed beside it (multiarch), which makes the bare name ambiguous.
  const ProcessResult arch = RunProcess({"/usr/bin/dpkg", "--print-architecture"});
  ASSERT_EQ(arch.exitCode, 0) << arch.err;
  const ProcessResult listing =
      RunProcess({"/usr/bin/dpkg", "-L", "lv2-dev:" + arch.out.substr(0, arch.out.find('\n'))});
  ASSERT_EQ(listing.exitCode, 0) << listing.err;
  std::vector<std::string> args = {"/usr/bin/sord_validate"};
  for (const std::string& line : Lines(listing.out))
    if (line.size() > 4 && line.compare(line.size() - 4, 4, ".ttl") == 0 &&
        line.find("/examples/") == std::string::npos && line.find("eg-") == std::string::npos &&
        std::filesystem::is_regular_file(line))
      args.push_back(line);
  ASSERT_GT(args.size(), 50u);
  for (const char* file : {"manifest.ttl", "VARNOK.ttl", "presets.ttl"}) args.push_back(kLV2Bundle + "/" + file);
  const ProcessResult r = RunProcess(args);
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_NE((r.out + r.err).find("Found 0 errors"), std::string::npos) << r.out << r.err;
}

TEST(LV2Tools, Lv2infoListsThePluginItsPortsAndItsPreset)
{
  const ProcessResult r = LV2Tool({"lv2info", kVARNOKLV2URI});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(Matches(r.out, "Name:[[:space:]]+VARNOK\n"));
  EXPECT_TRUE(Matches(r.out, "Has latency:[[:space:]]+no"));
  EXPECT_TRUE(Matches(r.out, "Presets:[[:space:]]*\n[[:space:]]+-\n"));
  const char* symbols[] = {"in_l", "in_r", "out_l", "out_r", "boost", "frequency", "output", "oversampling", "bypass"};
  size_t at = 0;
  for (int i = 0; i < 9; ++i)
  {
    SCOPED_TRACE(symbols[i]);
    // In index order, each with its symbol.
    const size_t port = r.out.find("Port " + std::to_string(i) + ":", at);
    ASSERT_NE(port, std::string::npos);
    const size_t symbol = r.out.find(std::string("Symbol:      ") + symbols[i] + "\n", port);
    ASSERT_NE(symbol, std::string::npos);
    at = port + 1;
  }
  EXPECT_EQ(r.out.find("Port 9:"), std::string::npos);
}

TEST(LV2Tools, Lv2applyRendersEqualTheVST3RendersSampleForSample)
{
  ScratchDir dir;
  const demo::StereoClip clip = demo::MakeDemoClip(48000, 2.0, 0.5);
  vst3host::AudioData in;
  in.sampleRate = clip.sampleRate;
  in.channels = {clip.left, clip.right};
  // 32-bit float in: lv2apply writes what it reads, vst3host float by default.
  ASSERT_TRUE(WriteWithSndfile(dir.File("in.wav"), in, SF_FORMAT_WAV | SF_FORMAT_FLOAT));

  for (const SameRenderCase& c : SameRenderCases())
  {
    SCOPED_TRACE(c.name);
    std::vector<std::string> vst3 = {"render", kVST3Bundle, dir.File("in.wav"), dir.File("vst3.wav"), "--quiet"};
    std::vector<std::string> lv2 = {"-i", dir.File("in.wav"), "-o", dir.File("lv2.wav")};
    for (const auto& [title, value] : c.set)
    {
      vst3.insert(vst3.end(), {"--set", title + "=" + value});
      std::string symbol = title;
      std::transform(symbol.begin(), symbol.end(), symbol.begin(), ::tolower);
      lv2.insert(lv2.end(), {"-c", symbol, value});
    }
    lv2.push_back(kVARNOKLV2URI);
    const ProcessResult a = RunProcess(BuiltProgram(VST3HOST_PATH, vst3));
    ASSERT_EQ(a.exitCode, 0) << a.err;
    for (const std::vector<std::string>& host : LV2Hosts())
    {
      SCOPED_TRACE(host.back());
      std::vector<std::string> command = host;
      command.insert(command.end(), lv2.begin(), lv2.end());
      const ProcessResult b = LV2Tool(command);
      ASSERT_EQ(b.exitCode, 0) << b.err;
      ExpectSameRender(dir.File("vst3.wav"), dir.File("lv2.wav"), in);
    }
  }
}
