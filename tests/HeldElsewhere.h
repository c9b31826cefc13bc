#pragma once
// Another thread holds a plug-in's mutex for the extent of the scope, as the
// main thread does while it applies a state or an edit: what a block on the
// audio thread meets when its try-lock fails.
#include <atomic>
#include <thread>

#include "util/mutex.h"

class HeldElsewhere
{
public:
  explicit HeldElsewhere(RecursiveMutex& mutex)
    : mHolder([this, &mutex] {
        RecursiveMutex::Lock lock(mutex);
        mHeld = true;
        while (!mRelease) std::this_thread::yield();
      })
  {
    while (!mHeld) std::this_thread::yield();
  }
  ~HeldElsewhere()
  {
    mRelease = true;
    mHolder.join();
  }
  HeldElsewhere(const HeldElsewhere&) = delete;
  HeldElsewhere& operator=(const HeldElsewhere&) = delete;

private:
  std::atomic<bool> mHeld{false}, mRelease{false};
  std::thread mHolder;
};
