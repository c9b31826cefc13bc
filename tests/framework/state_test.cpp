/*
 * Pins down how parameter values are stored in byte chunks, restored from them and kept in
 * presets. Each parameter takes eight bytes, a double in parameter order with no header; a read
 * answers the position after the value, or -1 when it fails. The EffectState fixture supplies an
 * adapter with five parameters and one filled preset, and the restore table builds on it, while
 * the other preset tests make adapters of their own. FakeAdapter records callbacks in mCalls,
 * which is how the tests count notifications.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "tests/framework/FakeAdapter.h"

namespace {
TEST(ByteChunk, AppendsAndReadsByPosition)
{
  ByteChunk chunk;
  EXPECT_EQ(chunk.Size(), 0);
  EXPECT_EQ(chunk.GetBytes(), nullptr);

  const int32_t word = 0x11223344;
  const double value = -16.0;
  // Put answers the chunk's new size, so 4 and then 12; the double therefore starts at byte 4.
  EXPECT_EQ(chunk.Put(&word), 4);
  EXPECT_EQ(chunk.Put(&value), 12);
  const unsigned char little[] = {0x44, 0x33, 0x22, 0x11};
  EXPECT_EQ(std::memcmp(chunk.GetBytes(), little, 4), 0);

  const struct
  {
    int mPos;
    // The position after the value, or -1 when eight bytes are not there: from 5 a double would
    // need 13 bytes of 12. The largest int must fail too, although adding 8 to it does not fit an
    // int.
    int mResult;
  } reads[] = {{0, 8}, {4, 12}, {5, -1}, {12, -1}, {-1, -1}, {-8, -1}, {std::numeric_limits<int>::max(), -1}};
  for (const auto& r : reads)
  {
    double got = 123.0;
    EXPECT_EQ(chunk.Get(&got, r.mPos), r.mResult) << r.mPos;
    if (r.mResult < 0)
    {
      EXPECT_EQ(got, 123.0) << "a failed read leaves the value alone";
    }
  }
  double got = 0;
  chunk.Get(&got, 4);
  EXPECT_EQ(got, -16.0);

  EXPECT_EQ(chunk.PutBytes("ab", 2), 14);
  // Refused input answers 0 rather than the size, and the chunk keeps its 14 bytes.
  EXPECT_EQ(chunk.PutBytes(nullptr, 2), 0);
  EXPECT_EQ(chunk.PutBytes("ab", -1), 0);
  EXPECT_EQ(chunk.Size(), 14);
  EXPECT_EQ(chunk.Resize(3), 3);
  EXPECT_EQ(chunk.Get(&got, 0), -1);
  chunk.Clear();
  EXPECT_EQ(chunk.Size(), 0);
}

class EffectState : public ::testing::Test
{
protected:
  EffectState() : mPlug(5)
  {
    // The preset is made after the parameters so that it stores their defaults. Clearing the
    // recorded calls last makes later counts start from zero.
    InitEffectParams(mPlug);
    mPlug.MakeDefaultPreset("-", 1);
    mPlug.mCalls.clear();
  }

  void Set(std::vector<double> values)
  {
    for (int i = 0; i < 5; ++i) mPlug.GetParam(i)->Set(values[i]);
  }
  std::vector<double> Values()
  {
    std::vector<double> v;
    for (int i = 0; i < 5; ++i) v.push_back(mPlug.GetParam(i)->Value());
    return v;
  }
  static ByteChunk ChunkOf(std::vector<double> values)
  {
    ByteChunk chunk;
    for (double v : values) chunk.Put(&v);
    return chunk;
  }

  FakeAdapter mPlug;
};

TEST_F(EffectState, DefaultsSerializeToTheFortyByteLayout)
{
  ByteChunk chunk;
  EXPECT_TRUE(mPlug.SerializeParams(&chunk));
  // Little-endian doubles: -16.0 is C030000000000000 in hex, then 24 zero bytes hold three 0.0
  // values, then 1.0 is 3FF0000000000000.
  std::vector<unsigned char> expected = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x30, 0xC0};
  expected.resize(32, 0x00);
  const unsigned char one[] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F};
  expected.insert(expected.end(), one, one + 8);
  ASSERT_EQ(chunk.Size(), 40);
  EXPECT_EQ(std::vector<unsigned char>(chunk.GetBytes(), chunk.GetBytes() + 40), expected);
  EXPECT_TRUE(chunk.IsEqual(mPlug.GetPreset(0)->mChunk));

  // Appends after what the chunk already holds.
  EXPECT_TRUE(mPlug.SerializeState(&chunk));
  EXPECT_EQ(chunk.Size(), 80);
  EXPECT_FALSE(mPlug.SerializeParams(nullptr));
}

struct RestoreCase
{
  const char* mWhat;
  std::vector<double> mChunk;
  int mStart;
  std::vector<double> mExpected;
  int mResult;
};

class EffectRestore : public EffectState, public ::testing::WithParamInterface<RestoreCase>
{};

// Every row starts from the values 10, 5, 20, 1, 0.
TEST_P(EffectRestore, SetsWhatTheChunkCoversAndAlwaysNotifiesEveryParameter)
{
  const RestoreCase& c = GetParam();
  Set({10, 5, 20, 1, 0});
  ByteChunk chunk = ChunkOf(c.mChunk);
  EXPECT_EQ(mPlug.UnserializeParams(&chunk, c.mStart), c.mResult) << c.mWhat;
  EXPECT_EQ(Values(), c.mExpected) << c.mWhat;

  // The fatal check stops the loop below from reading past a short call list. Five notifications
  // are due even when the restore fails or the start is -1. Each comes with the mutex held, and
  // the mutex must be free again afterwards.
  ASSERT_EQ(mPlug.CountCalls("OnParamChange"), 5) << c.mWhat;
  for (int i = 0; i < 5; ++i)
  {
    EXPECT_EQ(mPlug.mCalls[i].mIdx, i);
    EXPECT_TRUE(mPlug.mCalls[i].mMutexHeld);
  }
  EXPECT_FALSE(mPlug.MutexHeldElsewhere());
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Reading stops at the first value the chunk cannot supply: that parameter gets 0 clamped to its
// range, later ones keep their values and the result is -1. From offset 8 of {1, 2, 3} the values
// 2 and 3 are read, the third parameter becomes 0 and the last two stay 1 and 0. A start of -1
// differs from a start past the end: it leaves the first parameter alone too. NaN keeps the old
// value but still uses up its eight bytes, so the result is 40.
INSTANTIATE_TEST_SUITE_P(
    Cases, EffectRestore,
    ::testing::Values(
        RestoreCase{"40 bytes", {-3, 2, -4.5, 0, 1}, 0, {-3, 2, -4.5, 0, 1}, 40},
        RestoreCase{"48 bytes reads five values", {-3, 2, -4.5, 0, 1, 77}, 0, {-3, 2, -4.5, 0, 1}, 40},
        RestoreCase{"24 bytes: the next one is 0 clamped, the rest stay", {-3, 2, -4.5}, 0, {-3, 2, -4.5, 0, 0}, -1},
        RestoreCase{"from offset 8 of 24 bytes", {1, 2, 3}, 8, {2, 3, 0, 1, 0}, -1},
        RestoreCase{"empty chunk", {}, 0, {0, 5, 20, 1, 0}, -1},
        RestoreCase{"start -1 changes nothing", {-3, 2, -4.5, 0, 1}, -1, {10, 5, 20, 1, 0}, -1},
        RestoreCase{"start after a header word", {99, -3, 2, -4.5, 0, 1}, 8, {-3, 2, -4.5, 0, 1}, 48},
        RestoreCase{"start past the end", {-3, 2, -4.5, 0, 1}, 1000, {0, 5, 20, 1, 0}, -1},
        RestoreCase{"clamped, not rounded", {100, 2.5, -31, 7, -1}, 0, {32, 2.5, -30, 1, 0}, 40},
        RestoreCase{"infinities clamp", {kInf, -kInf, kInf, -kInf, kInf}, 0, {32, 0, 30, 0, 1}, 40},
        RestoreCase{"NaN keeps the current value", {kNaN, 3, kNaN, 0, -kNaN}, 0, {10, 3, 20, 0, 0}, 40}),
    [](const ::testing::TestParamInfo<RestoreCase>& info) { return "case" + std::to_string(info.index); });

TEST_F(EffectState, UnalignedStartReadsBytesAsTheyLie)
{
  ByteChunk chunk;
  chunk.PutBytes("abc", 3);
  const double values[] = {1, 2, 3, 0, 1};
  for (double v : values) chunk.Put(&v);
  // The three leading bytes put the doubles at offsets 3, 11, 19 and so on, and the end is 3 + 5 *
  // 8 = 43.
  EXPECT_EQ(mPlug.UnserializeState(&chunk, 3), 43);
  EXPECT_EQ(Values(), (std::vector<double>{1, 2, 3, 0, 1}));
}

TEST_F(EffectState, NullChunkReadsAsEmpty)
{
  mPlug.GetParam(0)->Set(12.0);
  EXPECT_EQ(mPlug.UnserializeParams(nullptr, 0), -1);
  EXPECT_EQ(mPlug.GetParam(0)->Value(), 0.0);
  EXPECT_EQ(mPlug.CountCalls("OnParamChange"), 5);
}

TEST(State, TheFirstUncoveredParameterTakesZeroClampedIntoItsRange)
{
  FakeAdapter plug(3);
  // Default 7, range 5 to 10. Only the first value is in the chunk, so the second parameter takes
  // 0 raised to 5 and the third keeps 7.
  for (int i = 0; i < 3; ++i) plug.GetParam(i)->InitDouble("p", 7, 5, 10, 0.5);
  ByteChunk chunk;
  const double first = 9.0;
  chunk.Put(&first);
  EXPECT_EQ(plug.UnserializeParams(&chunk, 0), -1);
  EXPECT_EQ(plug.GetParam(0)->Value(), 9.0);
  EXPECT_EQ(plug.GetParam(1)->Value(), 5.0);
  EXPECT_EQ(plug.GetParam(2)->Value(), 7.0);
}

TEST_F(EffectState, PresetNames)
{
  EXPECT_STREQ(mPlug.GetPresetName(0), "-");
  EXPECT_STREQ(mPlug.GetPresetName(5), "");
  EXPECT_STREQ(mPlug.GetPresetName(-1), "");
  EXPECT_TRUE(mPlug.GetPreset(0)->mInitialized);
}

TEST_F(EffectState, RestorePresetSetsTheDefaults)
{
  Set({10, 5, 20, 1, 0});
  EXPECT_FALSE(mPlug.RestorePreset(1));
  EXPECT_FALSE(mPlug.RestorePreset(-1));
  EXPECT_EQ(mPlug.CountCalls("PresetsChangedByHost"), 0);
  EXPECT_EQ(Values(), (std::vector<double>{10, 5, 20, 1, 0}));

  EXPECT_TRUE(mPlug.RestorePreset(0));
  EXPECT_EQ(Values(), (std::vector<double>{-16, 0, 0, 0, 1}));
  EXPECT_EQ(mPlug.GetCurrentPresetIdx(), 0);
  EXPECT_EQ(mPlug.CountCalls("OnParamChange"), 5);
  EXPECT_EQ(mPlug.CountCalls("PresetsChangedByHost"), 1);
}

TEST(Presets, RestoringAnEmptySlotCapturesTheCurrentState)
{
  FakeAdapter plug(2, "1-1", 4);
  plug.GetParam(0)->InitDouble("a", 1, 0, 10, 0.5);
  plug.GetParam(1)->InitInt("b", 2, 0, 5);
  plug.MakeDefaultPreset(nullptr, 1);
  EXPECT_STREQ(plug.GetPresetName(0), "Empty");

  // Slot 2 was not filled before, so restoring it stores the current values 1 and 2 there. User
  // presets are numbered in the order they are captured, not by slot.
  EXPECT_TRUE(plug.RestorePreset(2));
  EXPECT_STREQ(plug.GetPresetName(2), "user preset 1");
  EXPECT_EQ(plug.GetCurrentPresetIdx(), 2);
  EXPECT_EQ(plug.GetPreset(2)->mChunk.Size(), 16);
  EXPECT_EQ(plug.CountCalls("OnParamChange"), 0);  // captured, not restored

  plug.GetParam(0)->Set(7.5);
  EXPECT_TRUE(plug.RestorePreset(1));
  EXPECT_STREQ(plug.GetPresetName(1), "user preset 2");

  plug.GetParam(0)->Set(3);
  EXPECT_TRUE(plug.RestorePreset(2));
  EXPECT_EQ(plug.GetParam(0)->Value(), 1.0);
  EXPECT_TRUE(plug.RestorePreset(1));
  EXPECT_EQ(plug.GetParam(0)->Value(), 7.5);
  // All four successful restores count, the two captures included.
  EXPECT_EQ(plug.CountCalls("PresetsChangedByHost"), 4);
}

TEST(Presets, RestoreFailsWhenThereIsNothingToRead)
{
  // With no parameters a chunk restores to position 0, which counts as failure.
  FakeAdapter plug(0, "1-1", 1);
  plug.MakeDefaultPreset("-", 1);
  plug.GetPreset(0)->mChunk.Clear();
  EXPECT_FALSE(plug.RestorePreset(0));
  EXPECT_EQ(plug.CountCalls("PresetsChangedByHost"), 0);

  FakeAdapter two(1, "1-1", 2);
  two.GetParam(0)->InitInt("a", 0, 0, 3);
  two.MakeDefaultPreset("-", 2);
  two.GetPreset(1)->mChunk.Resize(4);  // damaged
  // Four bytes cannot hold the one double, so the restore fails and the current preset stays at 0.
  EXPECT_FALSE(two.RestorePreset(1));
  EXPECT_EQ(two.GetCurrentPresetIdx(), 0);
}

TEST(Presets, MakeDefaultPresetFillsFreeSlotsOnly)
{
  FakeAdapter plug(1, "1-1", 3);
  plug.GetParam(0)->InitInt("a", 2, 0, 5);
  plug.MakeDefaultPreset("first", 1);
  plug.GetParam(0)->Set(4);
  plug.MakeDefaultPreset(nullptr, 5);  // only two slots are left
  EXPECT_STREQ(plug.GetPresetName(0), "first");
  EXPECT_STREQ(plug.GetPresetName(1), "Empty");
  EXPECT_STREQ(plug.GetPresetName(2), "Empty");
  double stored = 0;
  plug.GetPreset(0)->mChunk.Get(&stored, 0);
  EXPECT_EQ(stored, 2.0);
  plug.GetPreset(2)->mChunk.Get(&stored, 0);
  EXPECT_EQ(stored, 4.0);

  // No slot is free any more, so this call changes nothing.
  plug.MakeDefaultPreset("late", 1);
  EXPECT_STREQ(plug.GetPresetName(0), "first");
  EXPECT_EQ(plug.GetPreset(0)->mChunk.Size(), 8);

  const std::string longName(300, 'p');
  FakeAdapter named(0, "1-1", 1);
  // A stored name keeps at most 255 characters.
  named.MakeDefaultPreset(longName.c_str(), 1);
  EXPECT_EQ(std::string(named.GetPresetName(0)), longName.substr(0, 255));
}
}  // namespace
