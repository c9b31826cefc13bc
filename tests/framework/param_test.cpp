/*
 * Pins down how IParam sets up, stores, converts and prints a parameter value, and how CopyText
 * fills a fixed-size field. Each IParam test starts from a default-constructed object and runs one
 * or more Init calls, since these set the kind, range, default and shape that the later calls work
 * with. A number then goes in through Set or SetNormalized and is read back through Value,
 * GetNormalized or the host display calls. The larger groups are tables of cases fed to one
 * parameterized test body. No object is shared between tests, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "framework/IParam.h"
#include "framework/TextCopy.h"

namespace {
// One Init sequence and the state it must leave. The expected numbers are compared exactly, which
// works because they are the same literals that go in or sums a double holds exactly, such as 5 +
// 0.5.
struct RangeCase
{
  const char* mWhat;
  // Runs on a fresh IParam and may call several Inits in a row, as the last case of the table
  // does.
  std::function<void(IParam&)> mInit;
  IParam::EParamType mType;
  double mMin, mMax, mStep, mDefault;
  // Decimals shown, which follow the step: 1 gives 0, 0.5 gives 1, 0.25 gives 2 and 0.001 gives 3.
  // A step of 1e-7 would need 7 but is held to 6.
  int mPrecision;
};

class ParamRange : public ::testing::TestWithParam<RangeCase>
{};

TEST_P(ParamRange, InitSetsKindRangeAndPrecision)
{
  const RangeCase& c = GetParam();
  IParam p;
  c.mInit(p);
  EXPECT_EQ(p.Type(), c.mType);
  EXPECT_EQ(p.GetMin(), c.mMin);
  EXPECT_EQ(p.GetMax(), c.mMax);
  EXPECT_EQ(p.GetStep(), c.mStep);
  EXPECT_EQ(p.GetDefault(), c.mDefault);
  // Init must also put the current value on the default, not only record it.
  EXPECT_EQ(p.Value(), c.mDefault);
  EXPECT_EQ(p.GetPrecision(), c.mPrecision);
  // A range of zero width could not be mapped to 0..1, so an empty or reversed range has to be
  // widened by one step.
  EXPECT_GT(p.GetMax(), p.GetMin());
  EXPECT_NE(p.GetShape(), 0.0);
}

// The arguments after the name are default, min, max. With min 2147483647 and max 0, the maximum
// becomes min + 1 = 2147483648, which a double holds but an int does not; the default 0 is not
// pulled into that range. An enum takes a count instead, so seven entries give 0..6, and one entry
// is widened to 0..1. The test names come from the index because gtest accepts only letters,
// digits and underscores there.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParamRange,
    ::testing::Values(
        RangeCase{
            "int 0..0 widens to 0..1", [](IParam& p) { p.InitInt("i", 0, 0, 0); }, IParam::kTypeInt, 0, 1, 1, 0, 0},
        RangeCase{"int 0..6", [](IParam& p) { p.InitInt("i", 2, 0, 6); }, IParam::kTypeInt, 0, 6, 1, 2, 0},
        RangeCase{"int at INT_MAX",
                  [](IParam& p) { p.InitInt("i", 0, std::numeric_limits<int>::max(), 0); },
                  IParam::kTypeInt,
                  2147483647.0,
                  2147483648.0,
                  1,
                  0,
                  0},
        RangeCase{"enum of one", [](IParam& p) { p.InitEnum("e", 0, 1); }, IParam::kTypeEnum, 0, 1, 1, 0, 0},
        RangeCase{"enum of seven", [](IParam& p) { p.InitEnum("e", 3, 7); }, IParam::kTypeEnum, 0, 6, 1, 3, 0},
        RangeCase{"bool", [](IParam& p) { p.InitBool("b", true); }, IParam::kTypeBool, 0, 1, 1, 1, 0},
        RangeCase{"double 5..5 step 0.5",
                  [](IParam& p) { p.InitDouble("d", 5, 5, 5, 0.5); },
                  IParam::kTypeDouble,
                  5,
                  5.5,
                  0.5,
                  5,
                  1},
        RangeCase{
            "double step 1", [](IParam& p) { p.InitDouble("d", 0, 0, 10, 1); }, IParam::kTypeDouble, 0, 10, 1, 0, 0},
        RangeCase{"double step 0.1",
                  [](IParam& p) { p.InitDouble("d", -16, -16, 32, 0.1); },
                  IParam::kTypeDouble,
                  -16,
                  32,
                  0.1,
                  -16,
                  1},
        RangeCase{"double step 0.25",
                  [](IParam& p) { p.InitDouble("d", 0, 0, 1, 0.25); },
                  IParam::kTypeDouble,
                  0,
                  1,
                  0.25,
                  0,
                  2},
        RangeCase{"double step 0.01",
                  [](IParam& p) { p.InitDouble("d", 0, -30, 30, 0.01); },
                  IParam::kTypeDouble,
                  -30,
                  30,
                  0.01,
                  0,
                  2},
        RangeCase{"double step 0.001",
                  [](IParam& p) { p.InitDouble("d", 0, 0, 1, 0.001); },
                  IParam::kTypeDouble,
                  0,
                  1,
                  0.001,
                  0,
                  3},
        RangeCase{"double step 1e-7",
                  [](IParam& p) { p.InitDouble("d", 0, 0, 1, 1e-7); },
                  IParam::kTypeDouble,
                  0,
                  1,
                  1e-7,
                  0,
                  6},
        RangeCase{"first Init decides the kind",
                  [](IParam& p) {
                    // The second Init replaces the range and the default, but the kind stays the
                    // bool of the first.
                    p.InitBool("b", false);
                    p.InitInt("i", 2, 0, 4);
                  },
                  IParam::kTypeBool,
                  0,
                  4,
                  1,
                  2,
                  0}),
    [](const ::testing::TestParamInfo<RangeCase>& info) { return "case" + std::to_string(info.index); });

// The calls build on one another: the 2.0 from the first Init has to survive two attempts to store
// 0 before InitInt replaces it.
TEST(Param, ShapeIsNeverZero)
{
  IParam p;
  p.InitDouble("d", 0, 0, 1, 0.1, "", "", 2.0);
  EXPECT_EQ(p.GetShape(), 2.0);
  p.SetShape(0.0);
  EXPECT_EQ(p.GetShape(), 2.0);
  p.InitDouble("d", 0, 0, 1, 0.1, "", "", 0.0);  // 0 keeps the current shape
  EXPECT_EQ(p.GetShape(), 2.0);
  p.InitInt("i", 0, 0, 3);  // the non-double kinds reset it
  EXPECT_EQ(p.GetShape(), 1.0);
}

// A normalized input, the plain value it must leave and the normalized value read back. The last
// may differ from the first: on 0..6, 0.99 gives 5.94, which is stored as 6 and reads back as 1.
struct NormCase
{
  const char* mWhat;
  std::function<void(IParam&)> mInit;
  double mNormalized;
  double mStored;
  double mNormalizedBack;
};

class ParamNormalized : public ::testing::TestWithParam<NormCase>
{};

TEST_P(ParamNormalized, SetNormalizedRoundsNonDoublesAndClampsOnlyAtTheTop)
{
  const NormCase& c = GetParam();
  IParam p;
  c.mInit(p);
  p.SetNormalized(c.mNormalized);
  // Compared with a tolerance of a few units in the last place, since scaling to the range and
  // back can disturb the lowest bits.
  EXPECT_DOUBLE_EQ(p.Value(), c.mStored) << c.mWhat;
  EXPECT_DOUBLE_EQ(p.GetNormalized(), c.mNormalizedBack) << c.mWhat;
}

// The shape is an exponent on the normalized value: 0.5 with shape 2 on 0..100 stores 100 * 0.5^2
// = 25, and the way back takes the root of 0.25. At the bottom, -0.5 on 0..10 stores -5, and only
// the reading back is held to 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParamNormalized,
    ::testing::Values(
        NormCase{"int 0..1, half rounds up", [](IParam& p) { p.InitInt("i", 0, 0, 1); }, 0.5, 1, 1},
        NormCase{"int 0..6 at half", [](IParam& p) { p.InitInt("i", 0, 0, 6); }, 0.5, 3, 0.5},
        NormCase{"int 0..6 at 0.99 rounds to 6", [](IParam& p) { p.InitInt("i", 0, 0, 6); }, 0.99, 6, 1},
        NormCase{"double top is exact", [](IParam& p) { p.InitDouble("d", 0, -30, 30, 0.01); }, 1.0, 30, 1},
        NormCase{"double is not rounded", [](IParam& p) { p.InitDouble("d", 0, 0, 1, 0.5); }, 0.3, 0.3, 0.3},
        NormCase{"shape 2", [](IParam& p) { p.InitDouble("d", 0, 0, 100, 0.1, "", "", 2.0); }, 0.5, 25, 0.5},
        NormCase{"above 1 clamps to max", [](IParam& p) { p.InitDouble("d", 0, 0, 10, 0.1); }, 1.5, 10, 1},
        NormCase{"below 0 stays below min; GetNormalized clamps",
                 [](IParam& p) { p.InitDouble("d", 0, 0, 10, 0.1); },
                 -0.5,
                 -5,
                 0}),
    [](const ::testing::TestParamInfo<NormCase>& info) { return "case" + std::to_string(info.index); });

// The one stepping rule every plain value from a host or UI goes through:
// whole steps for the stepped kinds (half rounds up, from any minimum), any
// value of a double parameter as it is, NaN passed on for Set to ignore.
TEST(Param, SteppedRoundsOnlyTheSteppedKinds)
{
  IParam stepped, signedStepped, plain;
  stepped.InitInt("i", 0, 0, 6);
  signedStepped.InitInt("s", 0, -3, 3);
  plain.InitDouble("d", 0, -30, 30, 0.01);
  const struct
  {
    // A reference, so the three parameters above have to outlive the table.
    const IParam& param;
    double in, out;
  } cases[] = {
      {stepped, 2.5, 3.0},
      {stepped, 2.49, 2.0},
      {stepped, -0.4, 0.0},
      {stepped, 9.0, 9.0},  // Set holds it to the range afterwards
      {signedStepped, -2.5, -2.0},
      {signedStepped, -2.51, -3.0},
      {plain, 1.234567, 1.234567},
  };
  // Halves go towards plus infinity, not away from zero: -2.5 lies 0.5 above -3 and becomes -2,
  // while -2.51 lies 0.49 above it and becomes -3.
  for (const auto& c : cases) EXPECT_EQ(c.param.Stepped(c.in), c.out) << c.param.GetNameForHost() << " " << c.in;
  // Stands outside the table because NaN never compares equal, not even to itself.
  EXPECT_TRUE(std::isnan(stepped.Stepped(std::nan(""))));
}

TEST(Param, ConversionsWithoutStoring)
{
  IParam p;
  p.InitDouble("d", 0, -30, 30, 0.01);
  // -30 + 0.25 * 60 = -15.
  EXPECT_DOUBLE_EQ(p.GetNonNormalized(0.25), -15.0);
  EXPECT_DOUBLE_EQ(p.GetNormalized(45.0), 1.0);
  EXPECT_DOUBLE_EQ(p.GetNormalized(-45.0), 0.0);
  EXPECT_DOUBLE_EQ(p.GetDefaultNormalized(), 0.5);
  // None of the conversions above may touch the stored value, which is still the default.
  EXPECT_EQ(p.Value(), 0.0);

  IParam curved;
  // 25 is a quarter of the range, and the square root for shape 2 turns 0.25 into 0.5.
  curved.InitDouble("c", 25, 0, 100, 1, "", "", 2.0);
  EXPECT_DOUBLE_EQ(curved.GetDefaultNormalized(), 0.5);
}

struct SetCase
{
  double mIn;
  double mExpected;
};

class ParamDirectSet : public ::testing::TestWithParam<SetCase>
{};

// The state restore sets values this way: clamped, and NaN never gets in.
TEST_P(ParamDirectSet, ClampsAndRefusesNaN)
{
  IParam p;
  p.InitDouble("Boost", -16, -16, 32, 0.1);
  // 7 differs from the default and from both limits, so a refused NaN can be told apart from a
  // reset or a clamp.
  p.Set(7.0);
  p.Set(GetParam().mIn);
  EXPECT_EQ(p.Value(), GetParam().mExpected);
}

// 2.55 is no multiple of the 0.1 step, yet it is kept: Set limits a double but does not round it.
// Infinities end at the nearer limit, and a NaN of either sign leaves the 7.
INSTANTIATE_TEST_SUITE_P(Cases, ParamDirectSet,
                         ::testing::Values(SetCase{100.0, 32.0}, SetCase{-100.0, -16.0}, SetCase{2.55, 2.55},
                                           SetCase{std::numeric_limits<double>::infinity(), 32.0},
                                           SetCase{-std::numeric_limits<double>::infinity(), -16.0},
                                           SetCase{std::numeric_limits<double>::quiet_NaN(), 7.0},
                                           SetCase{-std::numeric_limits<double>::quiet_NaN(), 7.0}));

TEST(Param, BoolAndIntReadings)
{
  IParam p;
  p.InitDouble("d", 0, -10, 10, 0.1);
  const struct
  {
    double mValue;
    bool mBool;
    int mInt;
  } cases[] = {{0.49, false, 0}, {0.5, true, 0}, {2.9, true, 2}, {-2.9, false, -2}};
  for (const auto& c : cases)
  {
    p.Set(c.mValue);
    EXPECT_EQ(p.Bool(), c.mBool) << c.mValue;
    EXPECT_EQ(p.Int(), c.mInt) << c.mValue;
  }
}

struct DisplayCase
{
  const char* mWhat;
  std::function<void(IParam&)> mInit;
  double mValue;
  // True when mValue is a 0..1 position, false when it is a plain value in the parameter's own
  // range.
  bool mNormalized;
  // False asks for the number even where a display text exists for the value.
  bool mWithText;
  const char* mExpected;
};

class ParamDisplay : public ::testing::TestWithParam<DisplayCase>
{};

TEST_P(ParamDisplay, HostDisplay)
{
  const DisplayCase& c = GetParam();
  IParam p;
  c.mInit(p);
  char text[IParam::kDisplayBufSize];
  p.GetDisplayForHost(c.mValue, c.mNormalized, text, c.mWithText);
  EXPECT_STREQ(text, c.mExpected) << c.mWhat;
}

// Display and storage treat integers differently: 0.99 on 0..6 is 5.94, which prints as "5", while
// SetNormalized would store 6. For a double, 0.5001 on -30..30 is 0.006, which two decimals print
// as "0.01". The "dB" label of the bool cases must not appear in the text.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParamDisplay,
    ::testing::Values(
        DisplayCase{"int display truncates", [](IParam& p) { p.InitInt("i", 0, 0, 6); }, 0.99, true, true, "5"},
        DisplayCase{"one decimal", [](IParam& p) { p.InitDouble("d", -16, -16, 32, 0.1); }, 0.0, true, true, "-16.0"},
        DisplayCase{"two decimals", [](IParam& p) { p.InitDouble("d", 0, -30, 30, 0.01); }, 0.0, false, true, "0.00"},
        DisplayCase{"normalized is not rounded",
                    [](IParam& p) { p.InitDouble("d", 0, -30, 30, 0.01); },
                    0.5001,
                    true,
                    true,
                    "0.01"},
        DisplayCase{"bool off", [](IParam& p) { p.InitBool("b", false, "dB"); }, 0.0, false, true, "off"},
        DisplayCase{"bool on", [](IParam& p) { p.InitBool("b", false, "dB"); }, 1.0, false, true, "on"},
        DisplayCase{"texts not asked for", [](IParam& p) { p.InitBool("b", false); }, 1.0, false, false, "1"},
        DisplayCase{"empty text counts as absent",
                    [](IParam& p) {
                      p.InitInt("i", 0, 0, 3);
                      p.SetDisplayText(2, "");
                    },
                    2.0,
                    false,
                    true,
                    "2"},
        DisplayCase{"first entry wins",
                    [](IParam& p) {
                      // Both texts are set for the value 2, and the later one does not replace the
                      // earlier.
                      p.InitInt("i", 0, 0, 3);
                      p.SetDisplayText(2, "two");
                      p.SetDisplayText(2, "deux");
                    },
                    2.0,
                    false,
                    true,
                    "two"},
        DisplayCase{"negated",
                    [](IParam& p) {
                      // Only the printed sign changes; the value passed in is a positive 12.5, and
                      // the 0.5 step gives the one decimal.
                      p.InitDouble("d", 0, -30, 30, 0.5);
                      p.NegateDisplay();
                    },
                    12.5,
                    false,
                    true,
                    "-12.5"}),
    [](const ::testing::TestParamInfo<DisplayCase>& info) { return "case" + std::to_string(info.index); });

TEST(Param, DisplayOfHugeValuesStaysInTheBuffer)
{
  IParam p;
  p.InitDouble("d", 0, 0, 1, 1e-7);
  // The spare bytes are filled with X, so a write past the stated size shows up without leaving
  // the array. The fill also means that the length below is right only if a terminator was
  // written.
  char text[IParam::kDisplayBufSize + 8];
  std::memset(text, 'X', sizeof(text));
  // Written out in full, -1e300 has over 300 digits, so the text has to be cut to fill the buffer.
  p.GetDisplayForHost(-1e300, false, text, true);
  EXPECT_EQ(std::strlen(text), static_cast<size_t>(IParam::kDisplayBufSize - 1));
  EXPECT_EQ(text[IParam::kDisplayBufSize], 'X');

  IParam i;
  i.InitInt("i", 0, 0, 1);
  // The value is not limited to the 0..1 range here, but it has to be limited to the int range
  // before the conversion, which is undefined in C++ for a number this large.
  i.GetDisplayForHost(1e300, false, text, true);  // integer display saturates
  EXPECT_STREQ(text, "2147483647");
}

TEST(Param, LabelIsHiddenWhileATextShows)
{
  IParam b;
  b.InitBool("b", false, "units");
  // InitBool brings its own texts "off" and "on", so one of them is showing and the label gives
  // way.
  EXPECT_STREQ(b.GetLabelForHost(), "");

  IParam i;
  i.InitInt("i", 0, 0, 3, "Hz");
  // An empty text counts as none, so at 1 the number shows and keeps its "Hz".
  i.SetDisplayText(1, "");
  i.SetDisplayText(2, "two");
  const struct
  {
    double mValue;
    const char* mLabel;
  } cases[] = {{0, "Hz"}, {1, "Hz"}, {2, ""}, {2.7, ""}, {3, "Hz"}};
  for (const auto& c : cases)
  {
    i.Set(c.mValue);
    EXPECT_STREQ(i.GetLabelForHost(), c.mLabel) << c.mValue;
  }
}

TEST(Param, DisplayTextLookups)
{
  IParam p;
  p.InitEnum("e", 0, 3);
  p.SetDisplayText(0, "low");
  p.SetDisplayText(1, "mid");
  // A second text for 1 adds an entry instead of replacing "mid", which makes three entries for
  // two values.
  p.SetDisplayText(1, "Mid");
  ASSERT_EQ(p.GetNDisplayTexts(), 3);
  EXPECT_STREQ(p.GetDisplayText(1), "mid");
  EXPECT_STREQ(p.GetDisplayText(2), "");

  int value = -7;
  // By position the second text for 1 can be reached, while the lookup by value stops at the
  // first.
  EXPECT_STREQ(p.GetDisplayTextAtIdx(2, &value), "Mid");
  EXPECT_EQ(value, 1);
  // One past the last entry gives an empty string and leaves the output value alone.
  EXPECT_STREQ(p.GetDisplayTextAtIdx(3, &value), "");
  EXPECT_EQ(value, 1);

  value = -7;
  // The search by text covers later duplicates too and returns the value 1, not the position 2.
  EXPECT_TRUE(p.MapDisplayText("Mid", &value));
  EXPECT_EQ(value, 1);
  value = -7;
  EXPECT_FALSE(p.MapDisplayText("MID", &value));  // case-sensitive
  EXPECT_FALSE(p.MapDisplayText("hi", &value));
  // A failed search must not write to the output, so the -7 is still there.
  EXPECT_EQ(value, -7);
}

TEST(Param, InitIntAfterInitBoolKeepsKindAndTexts)
{
  IParam p;
  p.InitBool("b", false);
  p.InitInt("i", 1, 0, 5);
  EXPECT_EQ(p.Type(), IParam::kTypeBool);
  EXPECT_EQ(p.GetMax(), 5.0);
  EXPECT_STREQ(p.GetDisplayText(0), "off");
  EXPECT_STREQ(p.GetDisplayText(1), "on");
  // Bool kind still rounds to the step.
  p.SetNormalized(0.5);
  // 0.5 on the new 0..5 range is 2.5, and the half rounds up.
  EXPECT_EQ(p.Value(), 3.0);
}

// Name, label, group and display text each hold 31 bytes plus the terminator. A cut that would
// split a UTF-8 character goes back to the start of that character, so 30 + 2 bytes keep 30 and 29
// + 3 bytes keep 29.
TEST(Param, LongTextsAreCutAtACharacterBoundary)
{
  const std::string ascii31(31, 'a');
  const std::string ascii40(40, 'b');
  const std::string cutInTwoByte = std::string(30, 'c') + "\xC3\xA9";        // 32 bytes, é straddles the end
  const std::string cutInThreeByte = std::string(29, 'd') + "\xE2\x82\xAC";  // 32 bytes, € straddles the end
  const std::string fitsTwoByte = std::string(29, 'e') + "\xC3\xA9";         // 31 bytes exactly

  IParam p;
  p.InitDouble(ascii40.c_str(), 0, 0, 1, 0.1, cutInTwoByte.c_str(), cutInThreeByte.c_str());
  // Texts are accepted for 5 and 6 although the range ends at 1.
  p.SetDisplayText(5, fitsTwoByte.c_str());
  p.SetDisplayText(6, ascii31.c_str());
  EXPECT_EQ(std::string(p.GetNameForHost()), ascii40.substr(0, 31));
  EXPECT_EQ(std::string(p.GetLabelForHost()), std::string(30, 'c'));
  EXPECT_EQ(std::string(p.GetParamGroupForHost()), std::string(29, 'd'));
  EXPECT_EQ(std::string(p.GetDisplayText(5)), fitsTwoByte);
  EXPECT_EQ(std::string(p.GetDisplayText(6)), ascii31);
}

// The size includes the terminator, so a field of 8 holds 7 bytes of text. The result is true only
// when the whole source fitted; a null source counts as an empty one that did. In the size 6 case
// there is room for 5 bytes, but the four-byte character ends at the sixth, so only "ab" stays.
TEST(TextCopy, CutsWithinTheFieldAndKeepsItTerminated)
{
  const struct
  {
    const char* mSrc;
    int mSize;
    const char* mExpected;
    bool mWhole;
  } cases[] = {
      {"abc", 8, "abc", true},
      {"abcdefgh", 8, "abcdefg", false},
      {"abcdef\xC3\xA9", 8, "abcdef", false},                                  // two-byte character cut
      {"abcde\xC3\xA9", 8, "abcde\xC3\xA9", true},                             // fits exactly
      {"ab\xF0\x9F\x8E\xB5xyz", 6, "ab", false},                               // four-byte character cut
      {"\x80\x80\x80\x80\x80\x80\x80\x80\x80", 5, "\x80\x80\x80\x80", false},  // not UTF-8: cut where room ends
      {nullptr, 4, "", true},
      {"abc", 1, "", false},
  };
  for (const auto& c : cases)
  {
    // Larger than the largest size in the table, so the byte just past the field can be checked
    // within the array.
    char field[16];
    std::memset(field, 'X', sizeof(field));
    EXPECT_EQ(CopyText(field, c.mSize, c.mSrc), c.mWhole);
    EXPECT_STREQ(field, c.mExpected);
    EXPECT_EQ(field[c.mSize], 'X');  // nothing written past the field
  }
}
}  // namespace
