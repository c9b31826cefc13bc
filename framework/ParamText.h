// A parameter's value as text and back, in the words a host shows: the
// number at the parameter's precision with its unit ("-4.00 dB"), or the
// label of its step ("100 Hz", "16x"). What the parameter itself cannot say
// (the unit, the step labels) comes from the plug-in, one ParamTexts per
// parameter; a stepped parameter without step labels shows its own display
// texts (IParam::SetDisplayText) where it has them. Portable; no format's
// types.
#pragma once

class IParam;

struct ParamTexts
{
  const char* unit = nullptr;  // shown after the number, e.g. "dB"; none when null
  // One label per step from the minimum up; given, a value shows its step's
  // label and a label reads back as its step.
  const char* const* stepLabels = nullptr;
  int nStepLabels = 0;
};

namespace ParamText {

// Writes the text of plain value `value` into text (size bytes, at least 1);
// false when it does not fit (text then holds as much as fits).
bool Format(const IParam& param, const ParamTexts& texts, double value, char* text, int size);

// Reads a text Format gives, a step label (letter case ignored), the number
// a step's label starts with ("100" for "100 Hz"), or a number with or
// without the unit; the plain value, moved to the nearest step and held to
// the range, goes to *value. False, *value untouched, for anything
// else (an empty text, trailing words, NaN).
bool Parse(const IParam& param, const ParamTexts& texts, const char* text, double* value);

}  // namespace ParamText
