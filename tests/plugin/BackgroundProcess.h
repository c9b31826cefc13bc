// A program started for the length of a test (an audio server, a host):
// its output goes to files, it is stopped by its own process id when the
// object goes, and a test can wait for it to end or for text in its output.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

class BackgroundProcess
{
public:
  // env entries ("NAME=value") are added to this program's environment.
  BackgroundProcess(const std::vector<std::string>& args, const std::vector<std::string>& env,
                    const std::string& outPath, const std::string& errPath);
  ~BackgroundProcess();
  BackgroundProcess(const BackgroundProcess&) = delete;
  BackgroundProcess& operator=(const BackgroundProcess&) = delete;

  bool Started() const { return mPid > 0; }
  bool Running();
  // Waits up to `seconds` for the program to end; its exit code, or -1
  // when it was killed by a signal or is still running.
  int Wait(double seconds);
  // SIGTERM, then SIGKILL when it does not end within two seconds.
  void Stop();
  std::string Out() const;
  std::string Err() const;
  // Waits up to `seconds` for `text` to appear in the standard output.
  bool WaitForOutput(const std::string& text, double seconds) const;

private:
  pid_t mPid = -1;
  bool mEnded = false;
  int mExitCode = -1;
  std::string mOutPath, mErrPath;
};
