/*
 * Converts one parameter between its plain value, the host's normalized 0 to 1 scale and display
 * text. The Init methods fix range, step and precision, which the conversions and the formatting
 * then rely on, so one of them comes first. Normalized input is bent by the shape exponent,
 * stretched over the range and, except for the double kind, rounded to a step; the way back undoes
 * stretch and bend without rounding. Only the current value is atomic; range, texts and flags are
 * plain members.
 */
#include "framework/IParam.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "framework/TextCopy.h"

// The audio thread reads the value while the controller thread writes it.
static_assert(std::atomic<double>::is_always_lock_free, "parameter values must not lock");

namespace {
// Truncation toward zero that stays defined for values outside the int range.
int TruncateToInt(double v)
{
  // NaN fails both comparisons below and would reach the cast, which is undefined for it.
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (v <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}
}  // namespace

IParam::IParam()
{
  mName[0] = mLabel[0] = mParamGroup[0] = '\0';
}

void IParam::SetTexts(const char* name, const char* label, const char* group)
{
  CopyText(mName, kMaxTextLen, name);
  CopyText(mLabel, kMaxTextLen, label);
  CopyText(mParamGroup, kMaxTextLen, group);
}

void IParam::InitBool(const char* name, bool defaultVal, const char* label, const char* group)
{
  if (mType == kTypeNone) mType = kTypeBool;
  SetTexts(name, label, group);
  mDefault = defaultVal ? 1.0 : 0.0;
  SetValue(mDefault);
  mMin = 0.0;
  mMax = 1.0;
  mStep = 1.0;
  mShape = 1.0;
  mDisplayPrecision = 0;
  SetDisplayText(0, "off");
  SetDisplayText(1, "on");
}

void IParam::InitEnum(const char* name, int defaultVal, int nEnums, const char* label, const char* group)
{
  if (mType == kTypeNone) mType = kTypeEnum;
  SetTexts(name, label, group);
  mDefault = defaultVal;
  SetValue(mDefault);
  mMin = 0.0;
  // Four entries give a maximum of 3. With one entry or none it stays 1, because normalization
  // divides by the width of the range.
  mMax = std::max(1.0, static_cast<double>(nEnums) - 1.0);
  mStep = 1.0;
  mShape = 1.0;
  mDisplayPrecision = 0;
}

void IParam::InitInt(const char* name, int defaultVal, int minVal, int maxVal, const char* label, const char* group)
{
  if (mType == kTypeNone) mType = kTypeInt;
  SetTexts(name, label, group);
  mDefault = defaultVal;
  SetValue(mDefault);
  mMin = minVal;
  // In double arithmetic, so minVal = INT_MAX cannot overflow.
  mMax = std::max(static_cast<double>(minVal) + 1.0, static_cast<double>(maxVal));
  mStep = 1.0;
  mShape = 1.0;
  mDisplayPrecision = 0;
}

void IParam::InitDouble(const char* name, double defaultVal, double minVal, double maxVal, double step,
                        const char* label, const char* group, double shape)
{
  if (mType == kTypeNone) mType = kTypeDouble;
  SetTexts(name, label, group);
  mDefault = defaultVal;
  SetValue(mDefault);
  mMin = minVal;
  // Keeps the range at least one step wide: minimum 0, maximum 0 and step 0.5 give a maximum of
  // 0.5.
  mMax = std::max(minVal + step, maxVal);
  mStep = step;

  mDisplayPrecision = 0;
  // Counts the decimals needed to show one step: 0.25 becomes 2.5, then 25, so the precision is 2.
  // A step such as 1/3 is still fractional after five rounds and gets 6.
  double s = step;
  if (std::floor(s) != s)
  {
    for (int p = 1; p <= 5; ++p)
    {
      mDisplayPrecision = p;
      s *= 10.0;
      if (std::floor(s) == s) break;
    }
    if (std::floor(s) != s) mDisplayPrecision = 6;
  }

  SetShape(shape);
}

void IParam::SetDisplayText(int value, const char* text)
{
  const int n = mDisplayTexts.GetSize();
  if (mDisplayTexts.Resize(n + 1) != n + 1) return;  // no room: the entry is left out
  // Fetched only after Resize, since growing may move the entries.
  DisplayText* entry = mDisplayTexts.Get() + n;
  entry->mValue = value;
  CopyText(entry->mText, kMaxTextLen, text);
}

void IParam::SetShape(double shape)
{
  if (shape != 0.0) mShape = shape;
}

void IParam::Set(double value)
{
  if (std::isnan(value)) return;
  // Clamps but doesn't round; a caller that wants whole steps passes the value through Stepped
  // first.
  SetValue(value < mMin ? mMin : std::min(mMax, value));
}

// With range 0 to 10 and shape 2, 0.5 maps to 10 * 0.25 = 2.5; a double parameter keeps that, an
// int one stores 3.
void IParam::SetNormalized(double normalizedValue)
{
  const double v = Stepped(mMin + (mMax - mMin) * std::pow(normalizedValue, mShape));
  SetValue(std::min(v, mMax));
}

double IParam::Stepped(double plainValue) const
{
  if (mType == kTypeDouble || !(mStep > 0.0)) return plainValue;
  // Steps are counted from zero, not from the minimum, and halves go up: with step 1, 2.5 gives 3
  // and -2.5 gives -2.
  return std::floor(plainValue / mStep + 0.5) * mStep;
}

double IParam::GetNormalized() const
{
  return GetNormalized(Value());
}

double IParam::GetNormalized(double nonNormalizedValue) const
{
  // Clamping first keeps the base of pow from going negative, where a fractional exponent would
  // yield NaN.
  const double c = nonNormalizedValue < mMin ? mMin : std::min(mMax, nonNormalizedValue);
  return std::pow((c - mMin) / (mMax - mMin), 1.0 / mShape);
}

double IParam::GetNonNormalized(double normalizedValue) const
{
  return mMin + (mMax - mMin) * std::pow(normalizedValue, mShape);
}

double IParam::GetDefaultNormalized() const
{
  return std::pow((mDefault - mMin) / (mMax - mMin), 1.0 / mShape);
}

int IParam::Int() const
{
  return TruncateToInt(Value());
}

void IParam::GetDisplayForHost(double value, bool normalized, char* str, bool withDisplayText) const
{
  if (!str) return;
  if (normalized) value = GetNonNormalized(value);

  if (withDisplayText)
  {
    // Texts are looked up by the truncated value before any negation, so 1.7 finds the entry for
    // 1. An entry with empty text falls through to the number.
    const DisplayText* entry = FindDisplayText(TruncateToInt(value));
    if (entry && entry->mText[0])
    {
      std::memcpy(str, entry->mText, kMaxTextLen);  // NUL-terminated within the field
      return;
    }
  }

  if (mNegateDisplay) value = -value;

  if (mDisplayPrecision != 0)
    std::snprintf(str, kDisplayBufSize, "%.*f", mDisplayPrecision, value);
  else
    std::snprintf(str, kDisplayBufSize, "%d", TruncateToInt(value));
}

// A text such as "on" replaces the number, so the unit is dropped with it.
const char* IParam::GetLabelForHost() const
{
  const DisplayText* entry = FindDisplayText(Int());
  return (entry && entry->mText[0]) ? "" : mLabel;
}

int IParam::GetNDisplayTexts() const
{
  return mDisplayTexts.GetSize();
}

const IParam::DisplayText* IParam::FindDisplayText(int value) const
{
  const DisplayText* entries = mDisplayTexts.Get();
  for (int i = 0, n = mDisplayTexts.GetSize(); i < n; ++i)
    if (entries[i].mValue == value) return entries + i;
  return nullptr;
}

const char* IParam::GetDisplayText(int value) const
{
  const DisplayText* entry = FindDisplayText(value);
  return entry ? entry->mText : "";
}

const char* IParam::GetDisplayTextAtIdx(int idx, int* pValue) const
{
  if (idx < 0 || idx >= mDisplayTexts.GetSize()) return "";
  const DisplayText* entry = mDisplayTexts.Get() + idx;
  if (pValue) *pValue = entry->mValue;
  return entry->mText;
}

// The match is exact and case-sensitive, against texts already cut to 31 bytes when they were
// stored.
bool IParam::MapDisplayText(const char* str, int* pValue) const
{
  if (!str) return false;
  const DisplayText* entries = mDisplayTexts.Get();
  for (int i = 0, n = mDisplayTexts.GetSize(); i < n; ++i)
    if (std::strcmp(entries[i].mText, str) == 0)
    {
      if (pValue) *pValue = entries[i].mValue;
      return true;
    }
  return false;
}

void IParam::GetBounds(double* pMin, double* pMax) const
{
  if (pMin) *pMin = mMin;
  if (pMax) *pMax = mMax;
}
