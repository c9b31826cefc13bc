#include "framework/ParamText.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/IParam.h"

namespace ParamText {

namespace {

bool SameIgnoringCase(const char* a, const char* b)
{
  for (; *a && *b; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
  return *a == *b;
}

const char* SkipSpaces(const char* s)
{
  while (*s && std::isspace(static_cast<unsigned char>(*s))) ++s;
  return s;
}

// The step a label names, or -1.
int StepOfLabel(const ParamTexts& texts, const char* text)
{
  for (int k = 0; k < texts.nStepLabels; ++k)
    if (texts.stepLabels[k] && SameIgnoringCase(texts.stepLabels[k], text)) return k;
  return -1;
}

// The step whose label starts with `number` and goes on with `rest` or
// nothing ("100", "100hz" for "100 Hz"), or -1.
int StepOfLabelNumber(const ParamTexts& texts, double number, const char* rest)
{
  for (int k = 0; k < texts.nStepLabels; ++k)
  {
    if (!texts.stepLabels[k]) continue;
    char* after = nullptr;
    const double own = std::strtod(texts.stepLabels[k], &after);
    if (after != texts.stepLabels[k] && own == number && (!*rest || SameIgnoringCase(SkipSpaces(after), rest)))
      return k;
  }
  return -1;
}

bool IsStepped(const IParam& param)
{
  return param.Type() != IParam::kTypeDouble;
}

// The label of plain value `value`: its step's in `texts`, else the
// parameter's own display text for a stepped value; null when neither has one.
const char* LabelOfValue(const IParam& param, const ParamTexts& texts, double value)
{
  if (!std::isfinite(value) || !IsStepped(param)) return nullptr;
  const double stepped = param.Stepped(value);
  if (texts.stepLabels)
  {
    const long step = std::lround(stepped - param.GetMin());
    return step >= 0 && step < texts.nStepLabels ? texts.stepLabels[step] : nullptr;
  }
  if (stepped < -1e9 || stepped > 1e9) return nullptr;
  const char* own = param.GetDisplayText(static_cast<int>(stepped));
  return own[0] ? own : nullptr;
}

}  // namespace

bool Format(const IParam& param, const ParamTexts& texts, double value, char* text, int size)
{
  if (!text || size < 1) return false;
  int n = 0;
  if (const char* label = LabelOfValue(param, texts, value))
    n = std::snprintf(text, static_cast<size_t>(size), "%s", label);
  else if (texts.unit && texts.unit[0])
    n = std::snprintf(text, static_cast<size_t>(size), "%.*f %s", param.GetPrecision(), value, texts.unit);
  else
    n = std::snprintf(text, static_cast<size_t>(size), "%.*f", param.GetPrecision(), value);
  return n >= 0 && n < size;
}

bool Parse(const IParam& param, const ParamTexts& texts, const char* text, double* value)
{
  if (!text || !value) return false;
  const char* start = SkipSpaces(text);
  // A label, as given or with spaces around it.
  char trimmed[IParam::kDisplayBufSize];
  const size_t length = std::strlen(start);
  if (length >= sizeof(trimmed)) return false;
  std::memcpy(trimmed, start, length + 1);
  for (size_t end = length; end > 0 && std::isspace(static_cast<unsigned char>(trimmed[end - 1])); --end)
    trimmed[end - 1] = 0;
  auto stepValue = [&](int step) {
    *value = param.Stepped(param.GetMin() + step);
    return true;
  };
  if (const int step = StepOfLabel(texts, trimmed); step >= 0) return stepValue(step);
  for (int k = 0, n = texts.stepLabels ? 0 : param.GetNDisplayTexts(); k < n; ++k)
  {
    int own = 0;
    if (SameIgnoringCase(param.GetDisplayTextAtIdx(k, &own), trimmed))
    {
      *value = own;
      return true;
    }
  }
  // A number, then nothing or the unit.
  char* after = nullptr;
  const double number = std::strtod(trimmed, &after);
  if (after == trimmed || std::isnan(number)) return false;
  const char* rest = SkipSpaces(after);
  // The number a step's label carries is that step, as the label is what
  // the host shows ("100" for "100 Hz"), before a number is read as a plain
  // value.
  if (const int step = StepOfLabelNumber(texts, number, rest); step >= 0) return stepValue(step);
  if (*rest && !(texts.unit && SameIgnoringCase(rest, texts.unit))) return false;
  const double held = number < param.GetMin() ? param.GetMin() : number > param.GetMax() ? param.GetMax() : number;
  *value = param.Stepped(held);
  return true;
}

}  // namespace ParamText
