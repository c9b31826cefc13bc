// Counts what a thread must never do on the audio path while it watches
// itself: blocking lock calls (pthread_mutex_lock, interposed here, so every
// mutex counts: the framework's, the library's, the allocator's) and
// allocations (the counting allocator). A try-lock is not counted. Include
// it in exactly one file of a test program, in place of CountingAllocator.h.
#pragma once

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cstddef>

#include "tests/CountingAllocator.h"

namespace audio_watch {

inline thread_local bool tWatching = false;
inline thread_local long tBlockingLocks = 0;
inline thread_local long tAllocations = 0;

// Watches the calling thread for its extent.
class Scope
{
public:
  Scope() { tWatching = true; }
  ~Scope() { tWatching = false; }
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;
};

}  // namespace audio_watch

void CountAllocation(std::size_t) noexcept
{
  if (audio_watch::tWatching) ++audio_watch::tAllocations;
}

// Every caller in the process reaches this one; it hands over to the next
// definition (the sanitizer's, or the C library's).
extern "C" int pthread_mutex_lock(pthread_mutex_t* mutex)
{
  using LockFn = int (*)(pthread_mutex_t*);
  // Constant-initialised: no guard, which would itself lock.
  static std::atomic<LockFn> next{nullptr};
  LockFn fn = next.load(std::memory_order_acquire);
  if (!fn)
  {
    fn = reinterpret_cast<LockFn>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
    next.store(fn, std::memory_order_release);
  }
  if (audio_watch::tWatching) ++audio_watch::tBlockingLocks;
  return fn(mutex);
}
