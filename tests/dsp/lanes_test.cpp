// The lane blocks against the one-channel blocks they stand for, one block at
// a time: each lane set's filter bank against two VARNOK_COEFFS and its 16x
// cascade against two OverSampler objects, every set the CPU runs. After every
// block the outputs and the whole state handed back to the one-channel
// objects must have the same bits, so a fault shows in the block where it
// happens, not only somewhere downstream.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "dsp/LaneSet.h"
#include "dsp/StereoFilterBank.h"
#include "dsp/StereoLanes.h"
#include "dsp/StereoShaper.h"
#include "dsp/VARNOK_COEFFS.h"
#include "dsp/halfband/Cascade16xFilters.h"
#include "dsp/halfband/Oversampler.h"
#include "dsp/halfband/StereoCascade.h"
#include "dsp/tapecolor_table.h"

namespace {

std::uint64_t BitsOf(double v)
{
  std::uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// Block sizes in turn: single frames, sizes shorter and longer than the
// wavefronts' depth, and a long one.
const std::vector<int> kBlocks = {1, 2, 5, 9, 64, 1, 300, 3, 17};

// Input per channel: programme-like, with a loud stretch, exact zeros and
// (optionally) infinities, which leave the states NaN from there on. (Only
// infinities: every NaN they make has the same bits, so the comparison does
// not depend on which operand a NaN result takes its payload from.)
double Input(int channel, int frame, bool withNonFinite)
{
  const double t = frame + 0.61 * channel;
  const double inf = std::numeric_limits<double>::infinity();
  if (withNonFinite && frame % 97 == 13) return channel ? -inf : inf;
  if (frame % 50 > 45) return channel ? -0.0 : 0.0;
  const double level = (frame / 200) % 3 == 1 ? 40.0 : 0.7;
  return level * (0.6 * std::sin(0.021 * t) + 0.4 * std::sin(0.57 * t + channel));
}

void ExpectSameBank(const VARNOK_COEFFS& lanes, const VARNOK_COEFFS& scalar, const char* channel)
{
  SCOPED_TRACE(channel);
  ASSERT_EQ(BitsOf(lanes.prevInput), BitsOf(scalar.prevInput));
  ASSERT_EQ(BitsOf(lanes.prevDoubled), BitsOf(scalar.prevDoubled));
  ASSERT_EQ(BitsOf(lanes.envelope), BitsOf(scalar.envelope));
  ASSERT_EQ(BitsOf(lanes.boostGain), BitsOf(scalar.boostGain));
  ASSERT_EQ(BitsOf(lanes.highDc), BitsOf(scalar.highDc));
  ASSERT_EQ(BitsOf(lanes.lowDc), BitsOf(scalar.lowDc));
  for (int k = 0; k < 4; ++k)
  {
    SCOPED_TRACE(testing::Message() << "section " << k + 1);
    ASSERT_EQ(BitsOf(lanes.followChain[k].w1), BitsOf(scalar.followChain[k].w1));
    ASSERT_EQ(BitsOf(lanes.followChain[k].w2), BitsOf(scalar.followChain[k].w2));
    ASSERT_EQ(BitsOf(lanes.highChain[k].w1), BitsOf(scalar.highChain[k].w1));
    ASSERT_EQ(BitsOf(lanes.highChain[k].w2), BitsOf(scalar.highChain[k].w2));
    ASSERT_EQ(BitsOf(lanes.lowChain[k].w1), BitsOf(scalar.lowChain[k].w1));
    ASSERT_EQ(BitsOf(lanes.lowChain[k].w2), BitsOf(scalar.lowChain[k].w2));
  }
}

void ExpectSameCoefs(const VARNOK_COEFFS::ChainCoefs& scalar, const StereoFilterBank::Coefs& lanes, bool right)
{
  auto lane = [right](StereoLanes v) { return right ? v.Right() : v.Left(); };
  for (int k = 0; k < 4; ++k)
  {
    ASSERT_EQ(BitsOf(lane(lanes.norm[k])), BitsOf(scalar.norm[k])) << "norm " << k;
    ASSERT_EQ(BitsOf(lane(lanes.back[k])), BitsOf(scalar.back[k])) << "back " << k;
  }
  ASSERT_EQ(BitsOf(lane(lanes.mid)), BitsOf(scalar.mid));
  ASSERT_EQ(BitsOf(lane(lanes.invTsq)), BitsOf(scalar.invTsq));
  ASSERT_EQ(BitsOf(lane(lanes.hpMid)), BitsOf(scalar.hpMid));
}

// Each lane operation of StereoLanes against the same operation on one double
// (dsp/ScalarLane.h), bit for bit, for every pair of special values in each
// lane: signed zeros, infinities, NaNs of either sign, the smallest and
// largest magnitudes. Where a NaN or two equal values meet, the max and min
// must give the second operand (an instruction that propagates the NaN, as
// NEON's vmaxq_f64 does, fails here). Where arithmetic meets two NaNs, which
// one comes out is the instruction's operand order, which the compiler may
// swap for + and *: there any NaN is the answer.
TEST(StereoLanesOperations, EachLaneIsTheOneDoubleOperation)
{
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double values[] = {0.0,
                           -0.0,
                           1.0,
                           -1.0,
                           2.5,
                           -0.75,
                           inf,
                           -inf,
                           nan,
                           -nan,
                           std::numeric_limits<double>::denorm_min(),
                           std::numeric_limits<double>::max()};
  using Lanes = StereoLanes;
  const struct
  {
    const char* name;
    double (*one)(double, double);
    Lanes (*two)(Lanes, Lanes);
    bool arithmetic = false;
  } ops[] = {
      {"+", [](double a, double b) { return a + b; }, [](Lanes a, Lanes b) { return a + b; }, true},
      {"-", [](double a, double b) { return a - b; }, [](Lanes a, Lanes b) { return a - b; }, true},
      {"*", [](double a, double b) { return a * b; }, [](Lanes a, Lanes b) { return a * b; }, true},
      {"/", [](double a, double b) { return a / b; }, [](Lanes a, Lanes b) { return a / b; }, true},
      {"negate", [](double a, double) { return -a; }, [](Lanes a, Lanes) { return -a; }},
      {"Abs", [](double a, double) { return Abs(a); }, [](Lanes a, Lanes) { return Abs(a); }},
      {"MaxOrSecond",
       [](double a, double b) { return MaxOrSecond(a, b); },
       [](Lanes a, Lanes b) { return MaxOrSecond(a, b); }},
      {"MinOrSecond",
       [](double a, double b) { return MinOrSecond(a, b); },
       [](Lanes a, Lanes b) { return MinOrSecond(a, b); }},
      {"SignOppositeTo",
       [](double a, double b) { return SignOppositeTo(Abs(a), b); },
       [](Lanes a, Lanes b) { return SignOppositeTo(Abs(a), b); }},
      {"SelectGreaterEqual",
       [](double a, double b) { return SelectGreaterEqual(a, b, 7.0, -3.0); },
       [](Lanes a, Lanes b) { return SelectGreaterEqual(a, b, Lanes::Splat(7.0), Lanes::Splat(-3.0)); }},
  };
  for (const auto& op : ops)
  {
    SCOPED_TRACE(op.name);
    for (double a : values)
      for (double b : values)
      {
        // The other lane holds the pair the other way round.
        const Lanes r = op.two(Lanes::Make(a, b), Lanes::Make(b, a));
        if (op.arithmetic && std::isnan(a) && std::isnan(b))
        {
          ASSERT_TRUE(std::isnan(r.Left()) && std::isnan(r.Right())) << a << ", " << b;
          continue;
        }
        ASSERT_EQ(BitsOf(r.Left()), BitsOf(op.one(a, b))) << a << ", " << b;
        ASSERT_EQ(BitsOf(r.Right()), BitsOf(op.one(b, a))) << b << ", " << a;
      }
  }
}

// Each lane set's filter banks (LaneForms.h), per frame and held (one set of
// coefficients and one gain target for the whole run, handed over as
// coefs[0] and gainTargets[0]).
struct BankKind
{
  LaneSet lanes;
  bool held;
};

void RunBank(const BankKind& kind, VARNOK_COEFFS& left, VARNOK_COEFFS& right, const StereoLanes* x, StereoLanes* out,
             int n, const StereoFilterBank::Coefs* const* coefs, const StereoLanes* gainTargets)
{
  const LaneForms& forms = LaneFormsOf(kind.lanes);
  if (kind.held)
    forms.heldFilterBank(left, right, x, out, n, *coefs[0], gainTargets[0]);
  else
    forms.filterBank(left, right, x, out, n, coefs, gainTargets);
}

// Per case: the rate, the two channels' corners (gliding, or held for a few
// frames or a whole block, so that frames share their coefficients as the
// chain's do) and boosts (gliding, or held per block).
TEST(StereoFilterBankBlocks, EachBlockGivesTheScalarBanksBits)
{
  struct Case
  {
    const char* name;
    double rate;
    int hold;  // frames that share one corner (and one set of coefficients); 0: a whole block
    bool withNonFinite;
    bool boostHeld = false;  // one boost per block
  } const cases[] = {
      {"44100, corner held per block", 44100.0, 0, false},
      {"48000, gliding corner", 48000.0, 1, false},
      {"96000, corner held for 3 frames", 96000.0, 3, false},
      {"192000, gliding, non-finite input", 192000.0, 1, true},
      {"22050, held, non-finite input", 22050.0, 0, true},
      {"44100, corner and boost held per block", 44100.0, 0, false, true},
      {"96000, corner and boost held per block, non-finite input", 96000.0, 0, true, true},
  };
  for (LaneSet lanes : kAllLaneSets)
    for (bool held : {false, true})
      for (const Case& c : cases)
      {
        const BankKind kind{lanes, held};
        if (!LaneSetRuns(lanes) || (held && !(c.hold == 0 && c.boostHeld))) continue;
        SCOPED_TRACE(LaneSetName(lanes));
        SCOPED_TRACE(held ? "held" : "per frame");
        SCOPED_TRACE(c.name);
        VARNOK_COEFFS laneLeft, laneRight, left, right;
        for (VARNOK_COEFFS* bank : {&laneLeft, &laneRight, &left, &right}) bank->Calc(c.rate);
        int frame = 0;
        for (int block = 0; block < 40; ++block)
        {
          const int n = kBlocks[size_t(block) % kBlocks.size()];
          const size_t size = static_cast<size_t>(n);
          std::vector<StereoLanes> in(size), out(size), gains(size);
          std::vector<StereoFilterBank::Coefs> coefs(size);
          std::vector<const StereoFilterBank::Coefs*> coefsOf(size);
          std::vector<double> expected[2] = {std::vector<double>(size), std::vector<double>(size)};
          for (int i = 0; i < n; ++i, ++frame)
          {
            const double at = c.hold ? frame / c.hold : block;
            const bool newCorner = i == 0 || (c.hold && frame % c.hold == 0);
            const double fLeft = 60.0 + 60.0 * (1.0 + std::sin(0.013 * at));
            const double fRight = 180.0 - 50.0 * (1.0 + std::cos(0.007 * at));
            const double glide = c.boostHeld ? 50.0 * block : frame;
            const double bLeft = -16.0 + 48.0 * (0.5 + 0.5 * std::sin(0.003 * glide));
            const double bRight = 32.0 - 40.0 * (0.5 + 0.5 * std::sin(0.002 * glide));
            const double xLeft = Input(0, frame, c.withNonFinite), xRight = Input(1, frame, c.withNonFinite);

            coefs[size_t(i)] = StereoFilterBank::CornerCoefs(laneLeft, laneRight, fLeft, fRight);
            coefsOf[size_t(i)] = newCorner ? &coefs[size_t(i)] : coefsOf[size_t(i) - 1];
            ExpectSameCoefs(left.CornerCoefs(fLeft), coefs[size_t(i)], false);
            ExpectSameCoefs(right.CornerCoefs(fRight), coefs[size_t(i)], true);
            gains[size_t(i)] = StereoLanes::Make(VARNOK_COEFFS::GainTarget(bLeft), VARNOK_COEFFS::GainTarget(bRight));
            in[size_t(i)] = StereoLanes::Make(xLeft, xRight);
            expected[0][size_t(i)] = left.Process(xLeft, fLeft, bLeft);
            expected[1][size_t(i)] = right.Process(xRight, fRight, bRight);
          }
          RunBank(kind, laneLeft, laneRight, in.data(), out.data(), n, coefsOf.data(), gains.data());

          SCOPED_TRACE(testing::Message() << "block " << block << " of " << n << " frames");
          for (int i = 0; i < n; ++i)
          {
            ASSERT_EQ(BitsOf(out[size_t(i)].Left()), BitsOf(expected[0][size_t(i)])) << "frame " << i;
            ASSERT_EQ(BitsOf(out[size_t(i)].Right()), BitsOf(expected[1][size_t(i)])) << "frame " << i;
          }
          ExpectSameBank(laneLeft, left, "channel 0");
          ExpectSameBank(laneRight, right, "channel 1");
          if (HasFatalFailure()) return;
        }
      }
}

template <class Filter>
void ExpectSameFilter(const Filter& a, const Filter& b, const char* stage)
{
  for (int j = 0; j < Filter::kNumCoefs; ++j)
  {
    ASSERT_EQ(BitsOf(a.prevIn[j]), BitsOf(b.prevIn[j])) << stage << " section " << j;
    ASSERT_EQ(BitsOf(a.prevOut[j]), BitsOf(b.prevOut[j])) << stage << " section " << j;
  }
}

void ExpectSameCascade(OverSampler<double>& a, OverSampler<double>& b)
{
  halfband::ForEachStage([&](auto s) {
    SCOPED_TRACE(testing::Message() << "stage x" << (2 << s));
    ExpectSameFilter(*a.UpSampler<s>(), *b.UpSampler<s>(), "up");
    ExpectSameFilter(*a.DownSampler<s>(), *b.DownSampler<s>(), "down");
  });
}

TEST(StereoCascadeBlocks, EachBlockGivesTheOversamplersBits)
{
  using OS = OverSampler<double>;
  for (LaneSet lanes : kAllLaneSets)
    for (bool withNonFinite : {false, true})
    {
      if (!LaneSetRuns(lanes)) continue;
      SCOPED_TRACE(LaneSetName(lanes));
      SCOPED_TRACE(withNonFinite ? "with non-finite input" : "finite input");
      OS laneLeft(OS::kFactor16x, true, 1), laneRight(OS::kFactor16x, true, 1);
      OS left(OS::kFactor16x, true, 1), right(OS::kFactor16x, true, 1);
      ASSERT_TRUE(halfband::StereoCascade16x::Applies(laneLeft, laneRight));
      int frame = 0;
      for (int block = 0; block < 40; ++block)
      {
        const int n = kBlocks[size_t(block) % kBlocks.size()];
        const size_t size = static_cast<size_t>(n);
        std::vector<StereoLanes> in(size), out(size);
        std::vector<double> expected[2] = {std::vector<double>(size), std::vector<double>(size)};
        for (int i = 0; i < n; ++i, ++frame)
        {
          const double xLeft = Input(0, frame, withNonFinite), xRight = Input(1, frame, withNonFinite);
          in[size_t(i)] = StereoLanes::Make(xLeft, xRight);
          expected[0][size_t(i)] = left.Process(xLeft, ShapeSampleFn{});
          expected[1][size_t(i)] = right.Process(xRight, ShapeSampleFn{});
        }
        LaneFormsOf(lanes).shapedCascade16x(halfband::Cascade16xFilters::Of(laneLeft),
                                            halfband::Cascade16xFilters::Of(laneRight),
                                            in.data(),
                                            out.data(),
                                            n);

        SCOPED_TRACE(testing::Message() << "block " << block << " of " << n << " frames");
        for (int i = 0; i < n; ++i)
        {
          ASSERT_EQ(BitsOf(out[size_t(i)].Left()), BitsOf(expected[0][size_t(i)])) << "frame " << i;
          ASSERT_EQ(BitsOf(out[size_t(i)].Right()), BitsOf(expected[1][size_t(i)])) << "frame " << i;
        }
        ExpectSameCascade(laneLeft, left);
        ExpectSameCascade(laneRight, right);
        if (HasFatalFailure()) return;
      }
    }
}

}  // namespace
