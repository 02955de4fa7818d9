#pragma once
// One modulation slot's settings as last loaded from its parameters: converted, not clamped.
// Written by slot loads, read by the audio thread field by field.
#include <cstdint>

#include "core/modulation/ModTypes.h"
#include "core/modulation/RelaxedValue.h"

namespace orvelle {

struct ModSlot {
  RelaxedValue<int32_t> source{kModSourceOff};  // EModSource
  RelaxedValue<int32_t> destination{-1};        // EParam index, -1 for none
  RelaxedValue<float> amount{0.0f};
  RelaxedValue<int32_t> curve{kCurveLinear};    // EModCurve
  RelaxedValue<float> lfoRate{1.0f};            // LFO Rate parameter value (Hz or a division)
  RelaxedValue<int32_t> lfoShape{kLFOSine};     // ELFOShape as set
  RelaxedValue<float> lfoDepth{1.0f};
  RelaxedValue<bool> retrigger{false};
  RelaxedValue<bool> sync{false};
  RelaxedValue<float> attack{0.01f};
  RelaxedValue<float> decay{0.3f};
  RelaxedValue<float> sustain{0.6f};
  RelaxedValue<float> release{0.25f};
};

} // namespace orvelle
