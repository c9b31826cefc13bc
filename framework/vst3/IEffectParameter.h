#pragma once
// The host's view of one IParam: an SDK parameter object whose conversions
// and display go to the IParam it mirrors (owned by the plug-in base).
#include "framework/IParam.h"
#include "public.sdk/source/vst/vstparameters.h"

class IEffectParameter : public Steinberg::Vst::Parameter
{
public:
  IEffectParameter(IParam* param, Steinberg::Vst::ParamID id, Steinberg::Vst::UnitID unitId);
  ~IEffectParameter() override;

  void toString(Steinberg::Vst::ParamValue valueNormalized, Steinberg::Vst::String128 string) const override;
  // Reads the leading decimal number as atof does (0 when there is none).
  bool fromString(const Steinberg::Vst::TChar* string, Steinberg::Vst::ParamValue& valueNormalized) const override;
  Steinberg::Vst::ParamValue toPlain(Steinberg::Vst::ParamValue valueNormalized) const override;
  Steinberg::Vst::ParamValue toNormalized(Steinberg::Vst::ParamValue plainValue) const override;

  IParam* GetIParam() const { return mParam; }

  OBJ_METHODS(IEffectParameter, Steinberg::Vst::Parameter)

private:
  IParam* mParam;  // not owned
};
