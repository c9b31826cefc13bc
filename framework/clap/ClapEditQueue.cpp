/*
 * A ring for one pushing and one popping thread, backed by a bit mask. Push fills a slot and then
 * publishes it by advancing mWrite with release order; Pop acquires mWrite before it reads the
 * slot, and gives the slot back by advancing mRead. Values refused for lack of room become bits
 * that TakeMarked hands out one at a time.
 */
#include "framework/clap/ClapEditQueue.h"

uint32_t ClapEditQueue::Free() const
{
  // The counters run on past kCapacity and wrap as unsigned numbers: write 300 and read 100 leave
  // 256 - 200 = 56 slots.
  return kCapacity - (mWrite.load(std::memory_order_relaxed) - mRead.load(std::memory_order_acquire));
}

void ClapEditQueue::Push(const Edit& edit)
{
  const bool markable = edit.paramIdx >= 0 && edit.paramIdx < kMaxMarked;
  const uint64_t bit = markable ? uint64_t(1) << edit.paramIdx : 0;
  if (edit.kind == Kind::kEnd && (mBeginsLeftOut & bit))
  {
    mBeginsLeftOut &= ~bit;  // the host never saw this gesture begin
    return;
  }
  const uint32_t free = Free();
  // With 64 slots free an end still enters while a begin or value is refused; with 65 free all
  // three enter.
  if (edit.kind == Kind::kEnd ? free == 0 : free <= uint32_t(kReserved))
  {
    if (edit.kind == Kind::kValue) mMarked.fetch_or(bit, std::memory_order_release);
    if (edit.kind == Kind::kBegin) mBeginsLeftOut |= bit;
    return;
  }
  const uint32_t write = mWrite.load(std::memory_order_relaxed);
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
    // A failed exchange reloads marked, so a bit Push sets meanwhile is kept.
    if (mMarked.compare_exchange_weak(marked, marked & ~(uint64_t(1) << bit), std::memory_order_acq_rel)) return bit;
  }
  return -1;
}

bool ClapEditQueue::Empty() const
{
  return mRead.load(std::memory_order_acquire) == mWrite.load(std::memory_order_acquire) &&
         mMarked.load(std::memory_order_acquire) == 0;
}
