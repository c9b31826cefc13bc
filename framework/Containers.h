// The byte buffer that carries serialized state: written by appending and
// read by position.
#pragma once

#include <cstring>

#include <stdexcept>  // util/heapbuf.h catches std::length_error

#include "util/heapbuf.h"

class ByteChunk
{
public:
  static constexpr int kGranularity = 4096;

  ByteChunk() : mBytes(kGranularity) {}

  // Appends the bytes of *pVal in memory order. Returns the new size, or 0
  // when the chunk could not grow (its contents are then unchanged).
  template <class T>
  int Put(const T* pVal)
  {
    return PutBytes(pVal, static_cast<int>(sizeof(T)));
  }

  // Reads a value at startPos. Returns the position just after it, or -1
  // (leaving *pVal unchanged) when the value does not lie inside the chunk.
  template <class T>
  int Get(T* pVal, int startPos) const
  {
    const int size = static_cast<int>(sizeof(T));
    if (!pVal || startPos < 0 || startPos > Size() - size) return -1;
    std::memcpy(pVal, mBytes.Get() + startPos, sizeof(T));
    return startPos + size;
  }

  // Appends size raw bytes. Returns the new size, or 0 when nothing could be
  // appended (the chunk keeps its old contents).
  int PutBytes(const void* pData, int size)
  {
    if (size < 0 || (size > 0 && !pData)) return 0;
    const int oldSize = Size();
    if (size > (1 << 30) - oldSize) return 0;
    if (mBytes.Resize(oldSize + size) != oldSize + size)
    {
      mBytes.Resize(oldSize);
      return 0;
    }
    if (size > 0) std::memcpy(mBytes.Get() + oldSize, pData, static_cast<size_t>(size));
    return Size();
  }

  // Appends another chunk's bytes; returns as PutBytes.
  int PutChunk(const ByteChunk* pOther)
  {
    if (!pOther) return 0;
    return PutBytes(pOther->GetBytes(), pOther->Size());
  }

  unsigned char* GetBytes() { return mBytes.Get(); }  // null when empty
  const unsigned char* GetBytes() const { return mBytes.Get(); }
  int Size() const { return mBytes.GetSize(); }

  // Returns the size actually held (the old one when memory ran out).
  int Resize(int newSize) { return mBytes.Resize(newSize); }
  void Clear() { mBytes.Resize(0); }
  // Makes room for nBytes more without changing the contents, so that
  // appending them later allocates nothing; false when memory ran out.
  bool Reserve(int nBytes)
  {
    const int oldSize = Size();
    if (nBytes < 0 || nBytes > (1 << 30) - oldSize) return false;
    const bool grown = mBytes.Resize(oldSize + nBytes) == oldSize + nBytes;
    mBytes.Resize(oldSize);
    return grown;
  }

  bool IsEqual(const ByteChunk& other) const
  {
    return Size() == other.Size() &&
           (Size() == 0 || std::memcmp(GetBytes(), other.GetBytes(), static_cast<size_t>(Size())) == 0);
  }

private:
  TypedBuf<unsigned char> mBytes;
};
