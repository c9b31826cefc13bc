#include "framework/clap/ClapEditQueue.h"

void ClapEditQueue::Push(const Edit& edit)
{
  const uint32_t write = mWrite.load(std::memory_order_relaxed);
  if (write - mRead.load(std::memory_order_acquire) >= kCapacity)
  {
    if (edit.kind == Kind::kValue && edit.paramIdx >= 0 && edit.paramIdx < kMaxMarked)
      mMarked.fetch_or(uint64_t(1) << edit.paramIdx, std::memory_order_release);
    return;
  }
  mSlots[write % kCapacity] = edit;
  mWrite.store(write + 1, std::memory_order_release);
}

bool ClapEditQueue::Pop(Edit* edit)
{
  const uint32_t read = mRead.load(std::memory_order_relaxed);
  if (read == mWrite.load(std::memory_order_acquire)) return false;
  *edit = mSlots[read % kCapacity];
  mRead.store(read + 1, std::memory_order_release);
  return true;
}

int ClapEditQueue::TakeMarked()
{
  uint64_t marked = mMarked.load(std::memory_order_acquire);
  while (marked)
  {
    int bit = 0;
    while (!(marked & (uint64_t(1) << bit))) ++bit;
    if (mMarked.compare_exchange_weak(marked, marked & ~(uint64_t(1) << bit), std::memory_order_acq_rel)) return bit;
  }
  return -1;
}

bool ClapEditQueue::Empty() const
{
  return mRead.load(std::memory_order_acquire) == mWrite.load(std::memory_order_acquire) &&
         mMarked.load(std::memory_order_acquire) == 0;
}
