// Recursive mutex held for the extent of a scope.
//
// The owning thread re-enters without touching the underlying lock, so a
// thread that got the mutex with TryEnter (the audio thread) never makes a
// blocking lock call when a path it runs enters the mutex again.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>

class RecursiveMutex
{
public:
  void Enter()
  {
    if (OwnedHere())
    {
      ++mDepth;
      return;
    }
    mMutex.lock();
    TakeOwnership();
  }

  bool TryEnter()
  {
    if (OwnedHere())
    {
      ++mDepth;
      return true;
    }
    if (!mMutex.try_lock()) return false;
    TakeOwnership();
    return true;
  }

  void Leave()
  {
    if (--mDepth > 0) return;
    mOwner.store(std::thread::id(), std::memory_order_relaxed);
    mMutex.unlock();
  }

  class Lock
  {
  public:
    explicit Lock(RecursiveMutex& mutex) : mMutex(mutex) { mMutex.Enter(); }
    ~Lock() { mMutex.Leave(); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

  private:
    RecursiveMutex& mMutex;
  };

  // Holds the mutex for the scope only when it was free (or already this
  // thread's); never waits.
  class TryLock
  {
  public:
    explicit TryLock(RecursiveMutex& mutex) : mMutex(mutex), mOwns(mutex.TryEnter()) {}
    ~TryLock()
    {
      if (mOwns) mMutex.Leave();
    }
    bool Owns() const { return mOwns; }
    TryLock(const TryLock&) = delete;
    TryLock& operator=(const TryLock&) = delete;

  private:
    RecursiveMutex& mMutex;
    const bool mOwns;
  };

private:
  // Only the owner ever finds its own id here, so a relaxed load is enough;
  // the depth is touched only by the owner, ordered by the mutex itself.
  bool OwnedHere() const { return mOwner.load(std::memory_order_relaxed) == std::this_thread::get_id(); }
  void TakeOwnership()
  {
    mOwner.store(std::this_thread::get_id(), std::memory_order_relaxed);
    mDepth = 1;
  }

  std::mutex mMutex;
  std::atomic<std::thread::id> mOwner{};
  int mDepth = 0;
};
