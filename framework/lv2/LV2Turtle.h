// Writes an LV2 bundle's description (manifest.ttl, the plug-in's .ttl and
// its presets) from what a plug-in object registers: ports from its channel
// records and IParams (names, plain ranges, defaults, stepped parameters as
// integers), presets from its preset slots. What the parameters cannot say
// (units, scale-point labels, the enabled designation) comes with the
// description, one entry per parameter.
#pragma once

#include <cstdio>
#include <string>

class IEffectBase;

struct LV2ParamExtras
{
  const char* unit = nullptr;  // a units: name such as "units:db", or none
  // Labels of the parameter's steps from its minimum up (one per step);
  // given, the port is an enumeration with these scale points.
  const char* const* stepLabels = nullptr;
  int nStepLabels = 0;
  bool toggled = false;
  bool enabledDesignation = false;  // 1 processes, 0 passes the input through
};

struct LV2PluginDescription
{
  const char* uri = nullptr;
  const char* pluginClass = nullptr;  // e.g. "lv2:DistortionPlugin"
  const char* binary = nullptr;       // module file name inside the bundle
  const char* pluginFile = nullptr;   // the plug-in's .ttl
  const char* presetFile = nullptr;   // the presets' .ttl
  const char* makerURI = nullptr;
  const char* license = nullptr;
  const LV2ParamExtras* extras = nullptr;  // NParams entries
  // The UI, when the bundle has one.
  const char* uiURI = nullptr;
  const char* uiClass = nullptr;  // e.g. "ui:X11UI"
  const char* uiBinary = nullptr;
};

namespace LV2Turtle {

// The port symbol of a parameter: its name in lower case, anything that is
// not a letter or digit as '_'.
std::string Symbol(const char* name);
// The URI of preset slot idx.
std::string PresetURI(const LV2PluginDescription& d, int idx);

bool WriteManifest(std::FILE* f, const LV2PluginDescription& d, IEffectBase& plug);
bool WritePlugin(std::FILE* f, const LV2PluginDescription& d, IEffectBase& plug);
bool WritePresets(std::FILE* f, const LV2PluginDescription& d, IEffectBase& plug);

// All three into folder (which must exist). False, with the reason on
// stderr, when a file cannot be written.
bool WriteBundle(const std::string& folder, const LV2PluginDescription& d, IEffectBase& plug);

}  // namespace LV2Turtle
