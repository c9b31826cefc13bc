// A growable NUL-terminated text.
#pragma once

#include <cstring>
#include <new>
#include <string>

// Wraps std::string so that running out of memory in Set or Append comes back as false, with the
// old text kept, instead of as an exception. Null counts as empty text in both, but Equals matches
// it with nothing.
class StringBuf
{
public:
  StringBuf() = default;
  explicit StringBuf(const char* text) { Set(text); }

  // Returns false (keeping the old text) when memory ran out.
  bool Set(const char* text)
  {
    try
    {
      mText.assign(text ? text : "");
    }
    catch (const std::bad_alloc&)
    {
      return false;
    }
    return true;
  }

  bool Append(const char* text)
  {
    try
    {
      mText.append(text ? text : "");
    }
    catch (const std::bad_alloc&)
    {
      return false;
    }
    return true;
  }

  const char* Get() const { return mText.c_str(); }
  int GetLength() const { return static_cast<int>(mText.size()); }
  bool Equals(const char* text) const { return text && mText == text; }

private:
  std::string mText;
};
