// Replaces the global allocation functions with ones that number every
// allocation and can be told to fail one nothrow allocation, picked by its
// number. Include it in exactly one file of a test program.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

#include "tests/FreeingDeletes.h"

namespace failing_allocator {

inline std::atomic<long> gAllocations{0};  // made so far, failed ones included
inline std::atomic<long> gFailAt{-1};      // number of the nothrow allocation to fail; -1: none

inline void* Take(std::size_t size, std::size_t align, bool mayFail) noexcept
{
  const long number = gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (mayFail && number == gFailAt.load(std::memory_order_relaxed)) return nullptr;
  if (size == 0) size = 1;
#if defined(_WIN32)
  (void)align;  // over-aligned requests keep the C runtime's own functions there
  return std::malloc(size);
#else
  if (align <= alignof(std::max_align_t)) return std::malloc(size);
  return std::aligned_alloc(align, (size + align - 1) / align * align);
#endif
}

inline void* TakeOrThrow(std::size_t size, std::size_t align)
{
  if (void* p = Take(size, align, false)) return p;
  throw std::bad_alloc();
}

}  // namespace failing_allocator

// All kept out of line: inlined into a caller, the malloc or free inside
// makes g++ warn of mismatched allocation functions.
[[gnu::noinline]] void* operator new(std::size_t size)
{
  return failing_allocator::TakeOrThrow(size, 0);
}
[[gnu::noinline]] void* operator new[](std::size_t size)
{
  return failing_allocator::TakeOrThrow(size, 0);
}
#if !defined(_WIN32)
[[gnu::noinline]] void* operator new(std::size_t size, std::align_val_t align)
{
  return failing_allocator::TakeOrThrow(size, static_cast<std::size_t>(align));
}
[[gnu::noinline]] void* operator new[](std::size_t size, std::align_val_t align)
{
  return failing_allocator::TakeOrThrow(size, static_cast<std::size_t>(align));
}
#endif
[[gnu::noinline]] void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
  return failing_allocator::Take(size, 0, true);
}
[[gnu::noinline]] void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
  return failing_allocator::Take(size, 0, true);
}
#if !defined(_WIN32)
[[gnu::noinline]] void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept
{
  return failing_allocator::Take(size, static_cast<std::size_t>(align), true);
}
[[gnu::noinline]] void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept
{
  return failing_allocator::Take(size, static_cast<std::size_t>(align), true);
}
#endif
