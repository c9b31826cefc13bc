// Recursive mutex held for the extent of a scope.
#pragma once

#include <mutex>

class RecursiveMutex
{
public:
  void Enter() { mMutex.lock(); }
  void Leave() { mMutex.unlock(); }
  bool TryEnter() { return mMutex.try_lock(); }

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

private:
  std::recursive_mutex mMutex;
};
