/*
 * Starts a child program with its output sent to two files, then lets the caller poll, wait for
 * and end it. Running is the one place that reaps the child and records its exit code; Wait and
 * Stop go through it. Output is read back from the files, so it can be inspected during the run
 * and after the exit.
 */
#include "tests/lv2/BackgroundProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace {

std::string ReadWhole(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

} // namespace

BackgroundProcess::BackgroundProcess(const std::vector<std::string>& args, const std::vector<std::string>& env,
                                     const std::string& outPath, const std::string& errPath)
: mOutPath(outPath), mErrPath(errPath)
{
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> envCopy(env);
  std::vector<char*> envp;
  for (char** e = environ; *e; ++e) envp.push_back(*e);
  for (std::string& e : envCopy) envp.push_back(e.data());
  envp.push_back(nullptr);
  // A failed spawn leaves mPid at -1, which Running answers with false, so Stop sends no signal.
  if (posix_spawnp(&mPid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) mPid = -1;
  posix_spawn_file_actions_destroy(&actions);
}

BackgroundProcess::~BackgroundProcess()
{
  Stop();
}

bool BackgroundProcess::Running()
{
  if (mPid <= 0 || mEnded) return false;
  int status = 0;
  // WNOHANG makes waitpid answer 0 while the child runs. Once reaped, its pid may be reused, so
  // mEnded keeps later calls from touching it.
  if (waitpid(mPid, &status, WNOHANG) == mPid)
  {
    mEnded = true;
    mExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return false;
  }
  return true;
}

// Gives -1 for a timeout, a child ended by a signal and one that never started.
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
  // A child killed by SIGTERM also gives -1; the second Running call tells that from a timeout.
  if (Wait(2.0) == -1 && Running())
  {
    kill(mPid, SIGKILL);
    Wait(2.0);
  }
}

std::string BackgroundProcess::Out() const
{
  return ReadWhole(mOutPath);
}

std::string BackgroundProcess::Err() const
{
  return ReadWhole(mErrPath);
}

// Tries at least once, even with zero seconds.
bool BackgroundProcess::WaitForOutput(const std::string& text, double seconds) const
{
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  do
  {
    if (Out().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (std::chrono::steady_clock::now() < end);
  return false;
}
