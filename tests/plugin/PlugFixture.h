#pragma once
// A VARNOK object driven the way a host drives it, with the plug-in's
// parameter hook and processing observed.
#include "plugin/VARNOK/VARNOK.h"
#include "tests/framework/vst3/HostedEffectTest.h"
#include "tests/framework/vst3/ObservedEffect.h"

class ObservedPlug : public ObservedEffect<VARNOK>
{
public:
  ObservedPlug() : ObservedEffect<VARNOK>(IEffectInstanceInfo()) {}
};

using PlugFixture = HostedEffectTest<ObservedPlug>;
