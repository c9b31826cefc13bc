// Windows counts a thread's time in scheduler ticks (GetThreadTimes), and
// Wine reads it from the Linux kernel's tick counts: 10 ms steps, too coarse
// for one process call. Under Wine the thread is a Linux thread, so there
// the Linux kernel's own clock of the calling thread (nanoseconds) is asked
// directly with the clock_gettime system call.
#include "tools/host/ThreadClock.h"

#include <windows.h>

#include <cstdint>

namespace vst3host {

namespace {

bool UnderWine()
{
  const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

double LinuxThreadSeconds()
{
  struct
  {
    std::int64_t seconds, nanoseconds;
  } t{};
  constexpr long kClockGettime = 228;      // x86-64 Linux system call number
  constexpr long kThreadCpuTimeClock = 3;  // CLOCK_THREAD_CPUTIME_ID
  long result;
  asm volatile("syscall"
               : "=a"(result)
               : "a"(kClockGettime), "D"(kThreadCpuTimeClock), "S"(&t)
               : "rcx", "r11", "memory");
  return double(t.seconds) + 1e-9 * double(t.nanoseconds);
}

double WindowsThreadSeconds()
{
  FILETIME created, exited, kernel, user;
  if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user)) return 0.0;
  auto ticks = [](const FILETIME& f) { return (std::uint64_t(f.dwHighDateTime) << 32) | f.dwLowDateTime; };
  return 1e-7 * double(ticks(kernel) + ticks(user));  // 100 ns units
}

}  // namespace

double ThreadCpuSeconds()
{
  static const bool wine = UnderWine();
  return wine ? LinuxThreadSeconds() : WindowsThreadSeconds();
}

}  // namespace vst3host
