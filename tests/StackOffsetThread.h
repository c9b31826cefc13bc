// Runs a function on a thread of its own once at each place of the stack
// pointer the x86-64 ABIs allow relative to a 64-byte boundary (0, 16, 32
// and 48 bytes past it), so that code which spills a 32- or 64-byte register
// with an aligned move onto a stack it wrongly takes for 32- or 64-byte
// aligned faults in at least one run. The stack pointer is read in the call
// that runs the function; whatever that calls sits a fixed distance below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <thread>

namespace stack_offset {

// Bit k: the run 16 * k bytes past a 64-byte boundary.
inline constexpr unsigned kEveryOffset = 0xfu;

// Runs f unless a run at this stack offset was made already.
[[gnu::noinline]] inline void RunHere(const std::function<void()>& f, unsigned& seen)
{
  std::uintptr_t sp;
#if defined(__x86_64__)
  asm volatile("mov %%rsp, %0" : "=r"(sp));
#else
  sp = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
#endif
  const unsigned bit = 1u << unsigned(sp % 64 / 16);
  if (seen & bit) return;
  seen |= bit;
  f();
}

// Moves the stack pointer further down step by step, by a multiple of 16
// bytes each (how far depends on the compiler's rounding of the sizes, which
// vary so that every offset comes round), and runs f at each new offset.
// AddressSanitizer would pad each allocation to a multiple of 32 bytes, so it
// leaves these allocations alone (f itself runs instrumented).
[[gnu::no_sanitize_address]] inline void RunDownTheStack(const std::function<void()>& f, unsigned& seen)
{
  volatile std::size_t size = 1;
  for (int step = 0; step < 64 && seen != kEveryOffset; ++step)
  {
    volatile char* pad = static_cast<volatile char*>(__builtin_alloca(size));
    pad[0] = 0;
    RunHere(f, seen);
    size = size % 48 + 7;
  }
}

// Returns the offsets reached (kEveryOffset when each was).
inline unsigned RunAtEveryStackOffset(const std::function<void()>& f)
{
  unsigned seen = 0;
  std::thread thread([&] { RunDownTheStack(f, seen); });
  thread.join();
  return seen;
}

}  // namespace stack_offset
