/*
 * Copies an IParam's name, label, range and default into the SDK's parameter record once, at
 * construction, and sends later conversions and display to the IParam itself. Text crosses between
 * the host's wide strings and the IParam's char strings through VST3Text.
 */
#include "framework/vst3/IEffectParameter.h"

#include <cmath>
#include <cstdlib>

#include "framework/vst3/VST3Text.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {
constexpr int kString128Units = 128;
}

IEffectParameter::IEffectParameter(IParam* param, ParamID id, UnitID unitId) : mParam(param)
{
  info.id = id;
  VST3Text::Widen(param->GetNameForHost(), info.title, kString128Units);
  info.shortTitle[0] = 0;
  VST3Text::Widen(param->GetLabelForHost(), info.units, kString128Units);
  // Steps are one fewer than values: a range of 0 to 3 gives 3, while 0 marks a continuous
  // parameter.
  info.stepCount = param->Type() == IParam::kTypeDouble ? 0 : static_cast<int32>(param->GetMax() - param->GetMin());
  info.defaultNormalizedValue = param->GetDefaultNormalized();
  info.unitId = unitId;
  info.flags = param->GetCanAutomate() ? ParameterInfo::kCanAutomate : 0;
  precision = param->GetPrecision();
  // Only a starting value: IEffectVST3::getParamNormalized reads the IParam, not this copy.
  valueNormalized = info.defaultNormalizedValue;
}

IEffectParameter::~IEffectParameter() = default;

void IEffectParameter::toString(ParamValue v, String128 string) const
{
  char display[IParam::kDisplayBufSize];
  mParam->GetDisplayForHost(v, true, display, true);
  VST3Text::Widen(display, string, kString128Units);
}

bool IEffectParameter::fromString(const TChar* string, ParamValue& v) const
{
  char text[kString128Units];
  VST3Text::Narrow(string, text, kString128Units);
  // "12.5 dB" gives 12.5; text without a number gives plain 0, which still counts as success.
  double number = std::atof(text);
  // "nan" parses as a number but names no value: read it as no number.
  if (std::isnan(number)) number = 0.0;
  v = mParam->GetNormalized(number);
  return true;
}

ParamValue IEffectParameter::toPlain(ParamValue v) const
{
  return mParam->GetNonNormalized(v);
}

ParamValue IEffectParameter::toNormalized(ParamValue plain) const
{
  return mParam->GetNormalized(plain);
}
