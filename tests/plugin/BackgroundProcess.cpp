/*
 * Runs a child process and tracks it by its process id. Running() polls without blocking, and it
 * is there that an ended child is reaped and its exit code stored. Wait() and Stop() both go
 * through it, so a finished child is collected once and its id gets no signal afterwards. Output
 * is read afresh from the files on each call.
 */
#include "tests/plugin/BackgroundProcess.h"

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "tests/tools/host/RunProcess.h"

BackgroundProcess::BackgroundProcess(const std::vector<std::string>& args, const std::vector<std::string>& env,
                                     const std::string& outPath, const std::string& errPath)
  : mPid(SpawnProcess(args, env, outPath, errPath)),
    mOutPath(outPath),
    mErrPath(errPath)
{}

BackgroundProcess::~BackgroundProcess()
{
  Stop();
}

bool BackgroundProcess::Running()
{
  if (mPid <= 0 || mEnded) return false;
  int status = 0;
  // With WNOHANG a child that still runs gives 0, so only its own id as the result means it has
  // ended.
  if (waitpid(mPid, &status, WNOHANG) == mPid)
  {
    mEnded = true;
    mExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return false;
  }
  return true;
}

int BackgroundProcess::Wait(double seconds)
{
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (Running() && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return mEnded ? mExitCode : -1;
}

void BackgroundProcess::Stop()
{
  if (!Running()) return;
  kill(mPid, SIGTERM);
  // -1 can also mean death by a signal, the usual outcome of SIGTERM, so Running() decides whether
  // SIGKILL is needed.
  if (Wait(2.0) == -1 && Running())
  {
    kill(mPid, SIGKILL);
    Wait(2.0);
  }
}

std::string BackgroundProcess::Out() const
{
  return ReadWholeFile(mOutPath);
}

std::string BackgroundProcess::Err() const
{
  return ReadWholeFile(mErrPath);
}

bool BackgroundProcess::WaitForOutput(const std::string& text, double seconds) const
{
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  do {
    if (Out().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (std::chrono::steady_clock::now() < end);
  return false;
}
