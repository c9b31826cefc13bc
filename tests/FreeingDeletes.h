// The global deallocation functions of the test allocators that take their
// memory from malloc (or aligned_alloc): every form hands it back to free.
// Included by CountingAllocator.h and FailingAllocator.h.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

// All kept out of line: inlined into a caller, the free inside makes g++
// warn of mismatched allocation functions.
[[gnu::noinline]] void operator delete(void* p) noexcept
{
  std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p) noexcept
{
  std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept
{
  std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept
{
  std::free(p);
}
// Windows pairs over-aligned allocations with its own free function.
#if !defined(_WIN32)
[[gnu::noinline]] void operator delete(void* p, std::align_val_t) noexcept
{
  std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, std::align_val_t) noexcept
{
  std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
  std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
  std::free(p);
}
#endif
