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

// The step label of plain value `value`, or null.
const char* LabelOfValue(const IParam& param, const ParamTexts& texts, double value)
{
  if (!texts.stepLabels || !std::isfinite(value)) return nullptr;
  const long step = std::lround(param.Stepped(value) - param.GetMin());
  return step >= 0 && step < texts.nStepLabels ? texts.stepLabels[step] : nullptr;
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
  if (const int step = StepOfLabel(texts, trimmed); step >= 0)
  {
    *value = param.Stepped(param.GetMin() + step);
    return true;
  }
  // A number, then nothing or the unit.
  char* after = nullptr;
  const double number = std::strtod(trimmed, &after);
  if (after == trimmed || std::isnan(number)) return false;
  const char* rest = SkipSpaces(after);
  if (*rest && !(texts.unit && SameIgnoringCase(rest, texts.unit))) return false;
  const double held = number < param.GetMin() ? param.GetMin() : number > param.GetMax() ? param.GetMax() : number;
  *value = param.Stepped(held);
  return true;
}

}  // namespace ParamText
