// The x87 control word, read and set, for tests that run code under each of
// its precision and rounding settings (x86-64 only).
#pragma once

#if defined(__x86_64__)
inline unsigned short X87ControlWord()
{
  unsigned short word;
  asm volatile("fnstcw %0" : "=m"(word));
  return word;
}

inline void SetX87ControlWord(unsigned short word)
{
  asm volatile("fldcw %0" : : "m"(word));
}

// The word with its precision field (0: 24 bits, 2: 53, 3: 64) and rounding
// field (0: nearest, 1: down, 2: up, 3: toward zero) replaced.
inline unsigned short WithX87Setting(unsigned short word, unsigned precision, unsigned rounding)
{
  return static_cast<unsigned short>((word & ~0x0f00u) | (precision << 8) | (rounding << 10));
}
#endif
