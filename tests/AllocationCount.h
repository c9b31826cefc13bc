// The common use of CountingAllocator.h: the number of allocations made
// while gCounting is set. Include it in exactly one file of a test program,
// in place of CountingAllocator.h.
#pragma once

#include <atomic>
#include <cstddef>

#include "tests/CountingAllocator.h"

inline std::atomic<bool> gCounting{false};
inline std::atomic<long> gAllocations{0};

void CountAllocation(std::size_t) noexcept
{
  if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1, std::memory_order_relaxed);
}
