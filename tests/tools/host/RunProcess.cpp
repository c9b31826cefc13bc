/*
 * Starts child processes with posix_spawnp and collects what they leave behind. RunProcess sends
 * both output streams into files of a ScratchDir, waits for the child and only then reads them
 * back; files, unlike pipes, cannot fill up and stall the child. SpawnProcess returns without
 * waiting, so its caller has to reap the process id. BuiltProgram only assembles an argument list
 * for them.
 */
#include "tests/tools/host/RunProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

std::string ReadWholeFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

int SpawnProcess(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
                 const std::string& outPath, const std::string& errPath)
{
  if (args.empty()) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> argv;
  // argv borrows the strings of args, and the null pointer pushed after them marks its end for
  // posix_spawnp.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> env(extraEnv);
  std::vector<char*> envp;
  for (char** e = environ; *e; ++e) envp.push_back(*e);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 ? pid : -1;
}

std::vector<std::string> BuiltProgram(const std::string& path, const std::vector<std::string>& args)
{
  std::vector<std::string> command;
  std::istringstream emulator(VARNOK_EMULATOR);
  // Splits at whitespace, so an emulator with options becomes several arguments, and a blank
  // setting adds none.
  for (std::string word; emulator >> word;) command.push_back(word);
  command.push_back(path);
  command.insert(command.end(), args.begin(), args.end());
  return command;
}

ProcessResult RunProcess(const std::vector<std::string>& args)
{
  ProcessResult result;
  ScratchDir dir;
  const std::string outPath = dir.File("out"), errPath = dir.File("err");
  const pid_t pid = SpawnProcess(args, {}, outPath, errPath);
  if (pid < 0)
  {
    result.err = "cannot start " + (args.empty() ? std::string() : args[0]);
    return result;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal has no exit status, so exitCode keeps its initial -1.
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  result.out = ReadWholeFile(outPath);
  result.err = ReadWholeFile(errPath);
  return result;
}

ScratchDir::ScratchDir()
{
  std::string pattern = (std::filesystem::temp_directory_path() / "vst3host-test-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place; if it fails, mPath stays empty and the destructor
  // removes nothing.
  if (mkdtemp(pattern.data())) mPath = pattern;
}

ScratchDir::~ScratchDir()
{
  if (!mPath.empty())
  {
    // The error_code overload reports a failed removal without throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(mPath, ignored);
  }
}
