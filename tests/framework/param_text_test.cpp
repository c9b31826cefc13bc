// Reading typed texts back for stepped parameters with labels: a label, the
// number a label starts with, or a number read as a plain value.
#include <gtest/gtest.h>

#include <vector>

#include "framework/IParam.h"
#include "framework/ParamText.h"

namespace {

const char* const kHzLabels[] = {"60 Hz", "80 Hz", "100 Hz", "120 Hz", "140 Hz", "160 Hz", "180 Hz"};
const char* const kModeLabels[] = {"off", "16x"};

struct Typed
{
  const char* text;
  bool read;
  double value;
};

void ExpectReadings(const IParam& param, const ParamTexts& texts, const std::vector<Typed>& cases)
{
  for (const Typed& c : cases)
  {
    SCOPED_TRACE(c.text);
    double value = -99.0;
    EXPECT_EQ(ParamText::Parse(param, texts, c.text, &value), c.read);
    EXPECT_EQ(value, c.read ? c.value : -99.0);
  }
}

TEST(ParamText, TheNumberOnAStepsLabelIsThatStep)
{
  IParam frequency;
  frequency.InitInt("Frequency", 0, 0, 6);
  const ParamTexts texts{nullptr, kHzLabels, 7};
  ExpectReadings(frequency,
                 texts,
                 {
                     {"100 Hz", true, 2.0},
                     {"100", true, 2.0},
                     {" 180 ", true, 6.0},
                     {"100hz", true, 2.0},
                     {"60.0", true, 0.0},
                     // Not on a label: the plain value (the step), held to the range.
                     {"3", true, 3.0},
                     {"110", true, 6.0},
                     {"-5", true, 0.0},
                     {"100 dB", false, 0.0},
                     {"3 Hz", false, 0.0},
                 });
}

TEST(ParamText, ALabelsNumberWithItsOwnSuffix)
{
  IParam mode;
  mode.InitInt("Oversampling", 0, 0, 1);
  const ParamTexts texts{nullptr, kModeLabels, 2};
  ExpectReadings(
      mode, texts, {{"16x", true, 1.0}, {"16", true, 1.0}, {"OFF", true, 0.0}, {"1", true, 1.0}, {"16y", false, 0.0}});
}

}  // namespace
