// One automatable parameter: a plain value in its own units with range, step,
// curve exponent (shape), name, unit label, group and optional display texts
// that replace the number for chosen values.
#pragma once

#include <atomic>

#include <stdexcept>  // util/heapbuf.h catches std::length_error

#include "util/heapbuf.h"

class IParam
{
public:
  enum EParamType
  {
    kTypeNone = 0,
    kTypeBool = 1,
    kTypeInt = 2,
    kTypeEnum = 3,
    kTypeDouble = 4,
  };

  static constexpr int kMaxTextLen = 32;       // name, label, group, display texts (31 + NUL)
  static constexpr int kDisplayBufSize = 128;  // size GetDisplayForHost writes at most

  IParam();
  ~IParam() = default;
  IParam(const IParam&) = delete;
  IParam& operator=(const IParam&) = delete;

  // The first Init call decides the kind for good; every call sets the range.
  void InitBool(const char* name, bool defaultVal, const char* label = "", const char* group = "");
  void InitEnum(const char* name, int defaultVal, int nEnums, const char* label = "", const char* group = "");
  void InitInt(const char* name, int defaultVal, int minVal, int maxVal, const char* label = "",
               const char* group = "");
  void InitDouble(const char* name, double defaultVal, double minVal, double maxVal, double step,
                  const char* label = "", const char* group = "", double shape = 1.0);

  // Appends an entry; earlier entries for the same value win lookups.
  void SetDisplayText(int value, const char* text);
  // Ignores 0, which would make the normalization divide by zero.
  void SetShape(double shape);
  void SetCanAutomate(bool canAutomate) { mCanAutomate = canAutomate; }
  void NegateDisplay() { mNegateDisplay = true; }

  // Direct plain set, clamped to [minimum, maximum] (infinities land on the
  // bounds). A NaN is ignored: the parameter keeps its current value.
  void Set(double value);

  void SetNormalized(double normalizedValue);
  // A plain value moved to the nearest whole step (any value of a double
  // parameter stands as it is). Every path that sets a stepped parameter from
  // a plain number uses this rule, so all formats land on the same steps.
  double Stepped(double plainValue) const;
  double GetNormalized() const;
  double GetNormalized(double nonNormalizedValue) const;
  double GetNonNormalized(double normalizedValue) const;
  // ((default - min) / (max - min)) ^ (1 / shape), not clamped.
  double GetDefaultNormalized() const;

  // Writes the host display of value (normalized or plain) into str, which
  // must hold kDisplayBufSize bytes.
  void GetDisplayForHost(double value, bool normalized, char* str, bool withDisplayText = true) const;
  // The current plain value with display text.
  void GetDisplayForHost(char* str) const { GetDisplayForHost(Value(), false, str, true); }

  const char* GetNameForHost() const { return mName; }
  const char* GetParamGroupForHost() const { return mParamGroup; }
  // "" when the current value shows a non-empty display text, else the label.
  const char* GetLabelForHost() const;

  int GetNDisplayTexts() const;
  // "" when no entry has that value.
  const char* GetDisplayText(int value) const;
  // "" (and *pValue untouched) when idx is not in [0, GetNDisplayTexts()).
  const char* GetDisplayTextAtIdx(int idx, int* pValue = nullptr) const;
  // On the first entry whose text equals str, stores its value and returns
  // true; otherwise returns false and leaves *pValue unchanged.
  bool MapDisplayText(const char* str, int* pValue) const;

  void GetBounds(double* pMin, double* pMax) const;

  EParamType Type() const { return mType; }
  // The value is written by the host's controller thread without the base's
  // mutex while the audio thread reads it, hence atomic; relaxed order is
  // enough because nothing else is published through it.
  double Value() const { return mValue.load(std::memory_order_relaxed); }
  bool Bool() const { return Value() >= 0.5; }
  int Int() const;  // truncated toward zero
  double GetDefault() const { return mDefault; }
  double GetMin() const { return mMin; }
  double GetMax() const { return mMax; }
  double GetStep() const { return mStep; }
  double GetShape() const { return mShape; }
  int GetPrecision() const { return mDisplayPrecision; }
  bool GetCanAutomate() const { return mCanAutomate; }
  bool GetNegateDisplay() const { return mNegateDisplay; }

private:
  struct DisplayText
  {
    int mValue;
    char mText[kMaxTextLen];
  };

  void SetValue(double v) { mValue.store(v, std::memory_order_relaxed); }
  void SetTexts(const char* name, const char* label, const char* group);
  const DisplayText* FindDisplayText(int value) const;

  EParamType mType = kTypeNone;
  std::atomic<double> mValue{0.0};
  double mMin = 0.0;
  double mMax = 1.0;
  double mStep = 1.0;
  double mShape = 1.0;
  double mDefault = 0.0;
  int mDisplayPrecision = 0;
  char mName[kMaxTextLen];
  char mLabel[kMaxTextLen];
  char mParamGroup[kMaxTextLen];
  bool mNegateDisplay = false;
  bool mCanAutomate = true;
  TypedBuf<DisplayText> mDisplayTexts;
};
