// Replaces the global allocation functions with ones that report the size of
// every request to CountAllocation before taking the memory from malloc.
// Include it in exactly one file of a test program, which defines
// CountAllocation; the program then sees every allocation, also those made
// by libraries that allocate through operator new.
#pragma once

#include <cstdlib>
#include <new>

#include "tests/FreeingDeletes.h"

void CountAllocation(std::size_t size) noexcept;

namespace counting_allocator {
inline void* Take(std::size_t size) noexcept
{
  CountAllocation(size);
  return std::malloc(size ? size : 1);
}
}  // namespace counting_allocator

// All kept out of line: inlined into a caller, the malloc or free inside
// makes g++ warn of mismatched allocation functions.
[[gnu::noinline]] void* operator new(std::size_t size)
{
  if (void* p = counting_allocator::Take(size)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t size)
{
  if (void* p = counting_allocator::Take(size)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
  return counting_allocator::Take(size);
}
[[gnu::noinline]] void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
  return counting_allocator::Take(size);
}
