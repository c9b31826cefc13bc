#pragma once
// The fixture effect on the VST 3 adapter (see FixtureEffectOn.h).
#include "framework/vst3/IEffectVST3.h"
#include "tests/framework/FixtureEffectOn.h"
#include "tests/framework/vst3/ObservedEffect.h"

using FixtureEffect = FixtureEffectOn<IEffectVST3>;
using ObservedFixture = ObservedEffect<FixtureEffect>;
