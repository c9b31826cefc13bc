// Also holds TypedBuf, the typed array built on HeapBuf.
// Growable storage that never lets an allocation failure escape: a growth that
// cannot be satisfied keeps the old size and the caller checks Size() afterwards.
#pragma once

#include <cstddef>
#include <cstring>
#include <new>
#include <stdexcept>
#include <vector>

class HeapBuf
{
public:
  explicit HeapBuf(int granularity = 0) : mGranularity(granularity > 0 ? granularity : 0) {}

  // Resizes to newSize bytes; keeps the contents up to the smaller size.
  // Returns the size actually held (the old one if memory ran out).
  int Resize(int newSize)
  {
    if (newSize < 0) newSize = 0;
    try
    {
      std::size_t capacity = static_cast<std::size_t>(newSize);
      if (mGranularity > 0 && capacity > mBytes.capacity())
        capacity = (capacity + mGranularity - 1) / mGranularity * mGranularity;
      if (capacity > mBytes.capacity()) mBytes.reserve(capacity);
      mBytes.resize(static_cast<std::size_t>(newSize));
    }
    catch (const std::bad_alloc&)
    {}
    catch (const std::length_error&)
    {}
    return Size();
  }

  int Size() const { return static_cast<int>(mBytes.size()); }
  void* Get() { return mBytes.empty() ? nullptr : mBytes.data(); }
  const void* Get() const { return mBytes.empty() ? nullptr : mBytes.data(); }

private:
  int mGranularity;
  std::vector<unsigned char> mBytes;
};

// A resizable array of trivially copyable elements on top of HeapBuf.
template <class T>
class TypedBuf
{
public:
  explicit TypedBuf(int granularity = 0) : mBuf(granularity) {}

  // Returns the element count actually held.
  int Resize(int count)
  {
    if (count < 0) count = 0;
    if (static_cast<std::size_t>(count) > static_cast<std::size_t>(1 << 30) / sizeof(T)) return GetSize();
    mBuf.Resize(count * static_cast<int>(sizeof(T)));
    return GetSize();
  }

  int GetSize() const { return mBuf.Size() / static_cast<int>(sizeof(T)); }
  int GetBytes() const { return mBuf.Size(); }
  T* Get() { return static_cast<T*>(mBuf.Get()); }
  const T* Get() const { return static_cast<const T*>(mBuf.Get()); }

private:
  HeapBuf mBuf;
};
