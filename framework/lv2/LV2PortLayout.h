// Where each port of an LV2 plug-in built on IEffectBase sits: the audio
// inputs first, then the audio outputs, then one control input per
// parameter in parameter order. The binding and the description writer both
// number ports through this, so the module and its Turtle never disagree.
#pragma once

#include <cstdint>

struct LV2PortLayout
{
  int nIn = 0;
  int nOut = 0;
  int nParams = 0;

  uint32_t AudioIn(int ch) const { return static_cast<uint32_t>(ch); }
  uint32_t AudioOut(int ch) const { return static_cast<uint32_t>(nIn + ch); }
  uint32_t Control(int paramIdx) const { return static_cast<uint32_t>(nIn + nOut + paramIdx); }
  uint32_t NPorts() const { return static_cast<uint32_t>(nIn + nOut + nParams); }

  bool IsAudioIn(uint32_t port) const { return port < AudioOut(0); }
  bool IsAudioOut(uint32_t port) const { return port >= AudioOut(0) && port < Control(0); }
  bool IsControl(uint32_t port) const { return port >= Control(0) && port < NPorts(); }
};
