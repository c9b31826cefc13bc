// The 16x cascade's four half-band stages, x2 first (between the host rate
// and 2x, then 2x and 4x, 4x and 8x, 8x and 16x): the one list of them, by
// their all-pass coefficients (HalfbandCoefs.h), and the one way to walk it.
// Whatever holds an object per stage holds a PerStage of them and visits
// them with ForEachStage, so no other place spells the stages out.
//
// Constants and templates only: the lane cascades built for wider
// instruction sets use them on their own types, so that nothing of theirs is
// shared with the rest of the program.
#pragma once

#include <tuple>
#include <type_traits>
#include <utility>

#include "dsp/halfband/HalfbandCoefs.h"

namespace halfband {

// Stage s's coefficients, the up-sampler's and the down-sampler's alike.
inline constexpr auto kCascadeCoefs = std::tie(kStage2xCoefs, kStage4xCoefs, kStage8xCoefs, kStage16xCoefs);

inline constexpr int kCascadeStages = int(std::tuple_size_v<decltype(kCascadeCoefs)>);

template <int s>
inline constexpr int kStageSections = int(std::extent_v<std::remove_cvref_t<decltype(std::get<s>(kCascadeCoefs))>>);

namespace cascade_detail {
// Stage s and, as members, the stages after it.
template <template <int> class Stage, int s = 0>
struct From
{
  Stage<kStageSections<s>> stage;
  From<Stage, s + 1> rest;
};
template <template <int> class Stage>
struct From<Stage, kCascadeStages>
{};

template <int s, class Stages>
[[gnu::always_inline]] inline auto& Get(Stages& stages)
{
  if constexpr (s == 0)
    return stages.stage;
  else
    return Get<s - 1>(stages.rest);
}
}  // namespace cascade_detail

// One Stage<sections> per stage, x2 first, in memory in that order;
// StageOf<s> is stage s's.
template <template <int> class Stage>
using PerStage = cascade_detail::From<Stage>;

template <int s, class Stages>
[[gnu::always_inline]] inline auto& StageOf(Stages& stages)
{
  return cascade_detail::Get<s>(stages);
}

namespace cascade_detail {
template <class Op, int... s>
[[gnu::always_inline]] inline void ForEach(Op& op, std::integer_sequence<int, s...>)
{
  (op(std::integral_constant<int, s>{}), ...);
}
}  // namespace cascade_detail

// op(std::integral_constant<int, s>{}) for the stages s, x2 first. A lambda
// handed over on a block's path is marked always_inline: left as a call, it
// holds the address of what it visits, and GCC then keeps those objects in
// memory throughout the block.
template <class Op>
[[gnu::always_inline]] inline void ForEachStage(Op&& op)
{
  cascade_detail::ForEach(op, std::make_integer_sequence<int, kCascadeStages>{});
}

}  // namespace halfband
