// vst3host refuses every bad input with a message and a non-zero exit code.
// These cases need no working plug-in; the ones that do live beside the
// render tests.
#include "tests/tools/host/RunProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

std::string Write(const std::string& path, const std::string& text)
{
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // path is handed to another process.
  std::ofstream(path) << text;
  return path;
}

}  // namespace

TEST(HostFailures, BadModulesAndFilesGiveAClearMessage)
{
  ScratchDir dir;
  // Contents exists but has nothing below it, so this bundle gets past the "no such bundle" case
  // and is refused for its absent module file.
  std::filesystem::create_directories(dir.File("Empty.vst3/Contents"));
  const std::string text = Write(dir.File("notes.txt"), "not a module\n");
  // The name and the first four bytes suggest a WAV file, while the rest is plain text.
  const std::string wav = Write(dir.File("fake.wav"), "RIFF but not really\n");

  // Exit code 1 stands for a command that was understood but failed, 2 for a command line that is
  // wrong in itself: "render" with 0 of its 3 arguments gives 2, with an unreadable input 1.
  const struct
  {
    std::vector<std::string> args;
    int exitCode;
    std::string message;
  } cases[] = {
      {{"list", dir.File("Missing.vst3")}, 1, "no such bundle: '" + dir.File("Missing.vst3") + "'"},
      {{"list", dir.File("Empty.vst3")}, 1, "it holds no Contents/" VARNOK_BUNDLE_ARCH_FOLDER "/Empty.so"},
      {{"list", text}, 1, "cannot load '" + text + "'"},
      {{"list", FIXTURE_NO_EXPORTS}, 1, "is not a VST 3 module: it does not export GetPluginFactory"},
      {{"list", FIXTURE_ENTRY_FAILS}, 1, "ModuleEntry failed"},
      {{"list", FIXTURE_NO_FACTORY}, 1, "GetPluginFactory returned no factory"},
      {{"save-preset", FIXTURE_NO_FACTORY, dir.File("p.vstpreset")}, 1, "GetPluginFactory returned no factory"},
      // The input is read before the module is touched.
      {{"render", FIXTURE_NO_EXPORTS, dir.File("none.wav"), dir.File("o.wav")}, 1, "cannot read audio file"},
      {{"render", FIXTURE_NO_EXPORTS, wav, dir.File("o.wav")}, 1, "cannot read audio file '" + wav + "'"},
      {{"render", FIXTURE_NO_EXPORTS, text, dir.File("o.wav")}, 1, "cannot read audio file"},
      {{"render"}, 2, "'render' expects 3 argument(s), got 0"},
      {{}, 2, "no command given"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.message);
    // Empty args start the program with no command at all, which is the last case.
    const ProcessResult r = RunProcess(BuiltProgram(VST3HOST_PATH, c.args));
    EXPECT_EQ(r.exitCode, c.exitCode);
    // The prefix and the message are searched for separately, so a message may be just a fragment
    // of the line, such as "ModuleEntry failed".
    EXPECT_NE(r.err.find("vst3host: error: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

TEST(HostFailures, HelpIsNoFailure)
{
  const ProcessResult r = RunProcess(BuiltProgram(VST3HOST_PATH, {"--help"}));
  EXPECT_EQ(r.exitCode, 0);
  // Help is looked for on stdout, while the errors above are expected on stderr.
  EXPECT_NE(r.out.find("vst3host render BUNDLE INPUT OUTPUT"), std::string::npos);
}
