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
