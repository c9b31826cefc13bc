// The steps of a wavefront over a block of n frames whose last part runs lag
// steps behind its first: steps 0 .. n + lag - 1, where the first lag steps
// and the last lag have parts without a frame (the ramps) and those between
// have a frame for every part. step.template operator()<true>(t) runs a ramp
// step, step.template operator()<false>(t) one of the others, so that these
// need no checks.
//
// A template only: the lane files built for wider instruction sets call it
// with their own step types, so each gets a copy of its own, with no code
// shared between them. Their steps are lambdas marked always_inline: a step
// left as a call hands the registers' state through memory.
#pragma once

// A block without frames has no steps.
template <class Step>
[[gnu::always_inline]] inline void RunWavefrontSteps(int n, int lag, Step&& step)
{
  if (n < 1) return;
  const int rampEnd = n < lag ? n : lag;
  int t = 0;
  for (; t < rampEnd; ++t) step.template operator()<true>(t);
  for (; t < n; ++t) step.template operator()<false>(t);
  for (; t < n + lag; ++t) step.template operator()<true>(t);
}
