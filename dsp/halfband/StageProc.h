// The building block of the two-path half-band filters: chains of first-order
// all-pass sections, (a + z^-1) / (1 + a z^-1) at the polyphase rate.
#pragma once

namespace halfband {

template <class T>
struct StageProc
{
  // One all-pass section: returns its output and remembers input and output.
  static T ProcessSection(T v, T coef, T& prevIn, T& prevOut)
  {
    const T out = prevIn + coef * (v - prevOut);
    prevIn = v;
    prevOut = out;
    return out;
  }

  // Runs sections first, first + 2, first + 4, ... below count in ascending
  // order, each section's output feeding the next; returns the last output.
  // first = 0 is the even chain, first = 1 the odd chain.
  static T ProcessChain(T v, int first, int count, const T* coefs, T* prevIn, T* prevOut)
  {
    for (int j = first; j < count; j += 2) v = ProcessSection(v, coefs[j], prevIn[j], prevOut[j]);
    return v;
  }
};

}  // namespace halfband
