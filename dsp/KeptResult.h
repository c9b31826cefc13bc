// A pure function's last result, kept with the bit patterns of the arguments
// it was computed for. The same bits in give the same bits out, so while the
// arguments keep their bits (a smoother at rest) the kept value stands for the
// call, to the last bit, and the pow or tan behind it need not run. Any other
// bit pattern computes afresh, even one equal as a number (0 and -0).
#pragma once

#include <cstdint>
#include <cstring>

template <class Value, int nKeys = 1>
class KeptResult
{
public:
  // The result for args: the kept one when args have the kept bits, else
  // compute(), which is then kept.
  template <class Compute>
  const Value& Get(const double (&args)[nKeys], Compute compute)
  {
    if (!Holds(args)) [[unlikely]]
    {
      value = compute();
      KeepFor(args);
    }
    return value;
  }

  bool Holds(const double (&args)[nKeys]) const
  {
    if (!valid) return false;
    for (int i = 0; i < nKeys; ++i)
      if (Bits(args[i]) != key[i]) return false;
    return true;
  }

  // Marks args as the kept arguments; the caller writes their result into
  // Stored() before the next Get.
  void KeepFor(const double (&args)[nKeys])
  {
    for (int i = 0; i < nKeys; ++i) key[i] = Bits(args[i]);
    valid = true;
  }

  Value& Stored() { return value; }
  const Value& Stored() const { return value; }

  // For a result that depends on more than the arguments (the rate).
  void Forget() { valid = false; }

private:
  static std::uint64_t Bits(double v)
  {
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
  }

  std::uint64_t key[nKeys] = {};
  bool valid = false;
  Value value{};
};
