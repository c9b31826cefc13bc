// Runs a program and collects its exit code and output, for tests that drive
// the command-line tools the way a user does.
#pragma once

#include <string>
#include <vector>

struct ProcessResult
{
  int exitCode = -1;  // -1 when the program could not start or was killed
  std::string out;
  std::string err;
};

ProcessResult RunProcess(const std::vector<std::string>& args);

// The command line that starts a program of this build with `args`: the
// program itself, or in a cross build the emulator first (which the build
// machine needs for it).
std::vector<std::string> BuiltProgram(const std::string& path, const std::vector<std::string>& args = {});

// Starts a program (found on PATH when args[0] has no slash) with stdin from
// /dev/null and stdout and stderr into the two files; extraEnv entries
// ("NAME=value") are added to this program's environment. The process id,
// or -1 when it could not start.
int SpawnProcess(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
                 const std::string& outPath, const std::string& errPath);

// A whole file's bytes ("" when it cannot be read).
std::string ReadWholeFile(const std::string& path);

// A fresh empty directory for one test's files; removed by the destructor.
class ScratchDir
{
public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& Path() const { return mPath; }
  std::string File(const std::string& name) const { return mPath + "/" + name; }

private:
  std::string mPath;
};
