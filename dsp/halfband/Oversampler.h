// Runs a memoryless per-sample function at 1, 2, 4, 8 or 16 times the host rate,
// one host sample at a time: up through a cascade of 2x half-band interpolators,
// the function on every sub-sample, down through the mirrored decimators.
#pragma once

#include <cmath>
#include <concepts>
#include <functional>
#include <new>
#include <type_traits>

#include "dsp/halfband/CascadeStages.h"
#include "dsp/halfband/Downsampler2x.h"
#include "dsp/halfband/Upsampler2x.h"
#include "util/heapbuf.h"
#include "util/ptrlist.h"

namespace oversampler_detail {
template <class F>
struct IsStdFunction : std::false_type
{};
template <class R, class... A>
struct IsStdFunction<std::function<R(A...)>> : std::true_type
{};
}  // namespace oversampler_detail

// The per-sub-sample function is a function object (a lambda or a struct with
// operator()), so the call is resolved at compile time and cannot be empty.
// Function pointers and std::function are refused: they may be null/empty and
// cost an indirect call on the audio thread.
template <class F, class T>
concept SampleFunction =
    std::is_class_v<std::remove_cvref_t<F>> && !oversampler_detail::IsStdFunction<std::remove_cvref_t<F>>::value &&
    std::is_invocable_r_v<T, std::remove_reference_t<F>&, T>;

template <class T>
class OverSampler
{
public:
  // The oversampling rate is 2 raised to the factor.
  enum EFactor : int
  {
    kFactor1x = 0,
    kFactor2x = 1,
    kFactor4x = 2,
    kFactor8x = 3,
    kFactor16x = 4
  };

  static constexpr int kNumStages = halfband::kCascadeStages;
  static constexpr int kResetBlockSize = 1024;

  EFactor factor = kFactor1x;
  int rate = 1;
  bool blockProcessing;
  int channelCount;

  // Index s holds the values at 2^(s+1) times the host rate. The top down
  // buffer in use receives the function's outputs.
  TypedBuf<T> upBuffers[kNumStages];
  TypedBuf<T> downBuffers[kNumStages];

  // One filter per channel and stage (halfband::StageOf<s>: stage s's, x2 first); the
  // lists own them.
  template <class Filter>
  struct FilterList : PtrList<Filter>
  {
    FilterList() : PtrList<Filter>(true) {}
  };
  template <int N>
  using UpSamplerList = FilterList<halfband::Upsampler2x<N, T>>;
  template <int N>
  using DownSamplerList = FilterList<halfband::Downsampler2x<N, T>>;
  halfband::PerStage<UpSamplerList> upSamplers;
  halfband::PerStage<DownSamplerList> downSamplers;

  // Stage s's filters of a channel (null when it has none).
  template <int s>
  auto* UpSampler(int channel = 0) const
  {
    return halfband::StageOf<s>(upSamplers).Get(channel);
  }
  template <int s>
  auto* DownSampler(int channel = 0) const
  {
    return halfband::StageOf<s>(downSamplers).Get(channel);
  }

  // True when channel 0's eight filters exist and every buffer holds at least
  // the entries one Process call touches. Without them Process does not filter:
  // it returns the function of the input, called once, and never touches a
  // buffer. Updated by Reset.
  bool cascadeReady = false;

  explicit OverSampler(EFactor initialFactor = kFactor1x, bool isBlockProcessing = true, int numChannels = 1)
    : blockProcessing(isBlockProcessing),
      channelCount(numChannels)
  {
    for (int ch = 0; ch < channelCount; ++ch)
      if (!AddChannelFilters()) break;  // out of memory: keep the channels made so far

    if (initialFactor != kFactor1x)
    {
      factor = initialFactor;
      rate = RateOf(initialFactor);
      Reset(kResetBlockSize);
    }
    Reset(kResetBlockSize);
  }

  OverSampler(const OverSampler&) = delete;
  OverSampler& operator=(const OverSampler&) = delete;

  // Resets only when the factor changes, so a steady-state call costs nothing.
  void SetFactor(EFactor newFactor)
  {
    if (newFactor == factor) return;
    factor = newFactor;
    rate = RateOf(newFactor);
    Reset(kResetBlockSize);
  }

  // Sizes the buffers (independent of the factor) and clears every filter.
  // Resizing to the sizes already held does not allocate, so a factor flip on
  // the audio thread is allocation-free after construction. A size that cannot
  // be had leaves the buffer as it was; a block size below 1 counts as 1.
  void Reset(int blockSize)
  {
    long long n = blockProcessing ? blockSize : 1;
    if (n < 1) n = 1;
    n *= channelCount > 0 ? channelCount : 0;

    long long stageRate = 2;
    for (int s = 0; s < kNumStages; ++s, stageRate *= 2)
    {
      const long long count = stageRate * n;
      if (count > 0x7fffffffLL) continue;
      upBuffers[s].Resize(static_cast<int>(count));
      downBuffers[s].Resize(static_cast<int>(count));
    }

    ClearState();
    cascadeReady = CheckCascadeReady();
  }

  // Clears every filter's state; coefficients and buffers stay.
  void ClearState()
  {
    halfband::ForEachStage([this](auto s) {
      ClearFilters(halfband::StageOf<s>(upSamplers));
      ClearFilters(halfband::StageOf<s>(downSamplers));
    });
  }

  // A finite input near the largest double can overflow inside the cascade;
  // an infinite or NaN state would then never decay. This clears the filters
  // when any state is not finite, and returns whether it did.
  bool ClearNonFiniteState()
  {
    bool finite = true;
    halfband::ForEachStage([this, &finite](auto s) {
      finite = finite && StateIsFinite(halfband::StageOf<s>(upSamplers)) &&
               StateIsFinite(halfband::StageOf<s>(downSamplers));
    });
    if (finite) return false;
    ClearState();
    return true;
  }

  // Processes one sample of channel 0. At a rate of 1, or one that is not 2, 4,
  // 8 or 16, the result is f(input) with no filtering. Allocates nothing.
  template <class F>
  requires SampleFunction<F, T> T Process(T input, F&& f)
  {
    int stages;
    switch (rate)
    {
      case 2: stages = 1; break;
      case 4: stages = 2; break;
      case 8: stages = 3; break;
      case 16: stages = 4; break;
      default: stages = 0; break;
    }
    if (stages == 0 || !cascadeReady) return static_cast<T>(f(input));

    T* up[kNumStages] = {upBuffers[0].Get(), upBuffers[1].Get(), upBuffers[2].Get(), upBuffers[3].Get()};
    T* down[kNumStages] = {downBuffers[0].Get(), downBuffers[1].Get(), downBuffers[2].Get(), downBuffers[3].Get()};

    UpSampler<0>()->process_sample(up[0][0], up[0][1], input);
    if (stages >= 2) UpSampler<1>()->process_block(up[1], up[0], 2);
    if (stages >= 3) UpSampler<2>()->process_block(up[2], up[1], 4);
    if (stages >= 4) UpSampler<3>()->process_block(up[3], up[2], 8);

    // Every call after all up-sampling and before any down-sampling, in time order.
    const T* top = up[stages - 1];
    T* shaped = down[stages - 1];
    for (int i = 0; i < rate; ++i) shaped[i] = static_cast<T>(f(top[i]));

    if (stages >= 4) DownSampler<3>()->process_block(down[2], down[3], 8);
    if (stages >= 3) DownSampler<2>()->process_block(down[1], down[2], 4);
    if (stages >= 2) DownSampler<1>()->process_block(down[0], down[1], 2);
    return DownSampler<0>()->process_sample(down[0]);
  }

  // 2 raised to the factor; 0 (no cascade) for factors whose power of two is
  // below 1 or too large for an int.
  static int RateOf(EFactor f)
  {
    const double r = std::exp2(static_cast<double>(f));
    return (r >= 1.0 && r <= 1073741824.0) ? static_cast<int>(r) : 0;
  }

private:
  template <class Filter>
  static bool AddFilter(PtrList<Filter>& list, const double (&coefs)[Filter::kNumCoefs])
  {
    Filter* filter = new (std::nothrow) Filter();
    if (!filter) return false;
    filter->set_coefs(coefs);
    if (!list.Add(filter))
    {
      delete filter;
      return false;
    }
    return true;
  }

  // The up-samplers, then the down-samplers, x2 first; stops at the first
  // that cannot be had.
  bool AddChannelFilters()
  {
    bool added = true;
    halfband::ForEachStage([this, &added](auto s) {
      added = added && AddFilter(halfband::StageOf<s>(upSamplers), std::get<s>(halfband::kCascadeCoefs));
    });
    halfband::ForEachStage([this, &added](auto s) {
      added = added && AddFilter(halfband::StageOf<s>(downSamplers), std::get<s>(halfband::kCascadeCoefs));
    });
    return added;
  }

  template <class Filter>
  static void ClearFilters(PtrList<Filter>& list)
  {
    for (int i = 0; i < list.GetSize(); ++i) list.Get(i)->clear_buffers();
  }

  template <class Filter>
  static bool StateIsFinite(const PtrList<Filter>& list)
  {
    for (int i = 0; i < list.GetSize(); ++i)
      if (!list.Get(i)->state_is_finite()) return false;
    return true;
  }

  bool CheckCascadeReady() const
  {
    bool filters = true;
    // this-> spelt out: clang 14 does not see the capture used otherwise.
    halfband::ForEachStage([this, &filters](auto s) {
      filters = filters && this->template UpSampler<s>() && this->template DownSampler<s>();
    });
    if (!filters) return false;
    int stageRate = 2;
    for (int s = 0; s < kNumStages; ++s, stageRate *= 2)
      if (upBuffers[s].GetSize() < stageRate || downBuffers[s].GetSize() < stageRate) return false;
    return true;
  }
};
