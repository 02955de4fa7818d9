#include "core/modulation/ModCurve.h"

#include <cmath>

#include "core/modulation/ModTypes.h"

namespace orvelle {

namespace {

float ClampUnit(float x) {
  if (x > 1.0f) return 1.0f;
  if (x < -1.0f) return -1.0f;
  return x;
}

// Stepped: eight levels from -1 to 1.
constexpr float kStepCount = 8.0f;
// Random Smooth: a fixed wobble of this depth added to the value, its shape differing per slot.
constexpr float kWobbleDepth = 0.3f;
constexpr float kWobblePerSlot = 31.0f;
constexpr float kWobblePerValue = 127.0f;

} // namespace

float ApplyModCurve(float f, int curve, int slot) {
  const float g = (f + 1.0f) * 0.5f;
  switch (curve) {
    case kCurveLinear: return f;
    case kCurveExponential: return f >= 0.0f ? f * f : -(f * f);
    case kCurveLogarithmic: return f >= 0.0f ? std::sqrt(f) : -std::sqrt(-f);
    case kCurveSCurve: return (3.0f - 2.0f * g) * g * g * 2.0f - 1.0f;
    // floor(8g) reaches 8 at f = 1, which the clamp folds back onto the top level.
    case kCurveStepped: return ClampUnit(std::floor(kStepCount * g) / (kStepCount - 1.0f) * 2.0f - 1.0f);
    case kCurveRandomSmooth:
      return ClampUnit(f + kWobbleDepth * std::sin(kWobblePerSlot * static_cast<float>(slot) + kWobblePerValue * f));
    case kCurveThreshold: return f > 0.0f ? 1.0f : 0.0f;
    case kCurveInverted: return -f;
    case kCurveBipolar: return ClampUnit(2.0f * f);
    default: return f;
  }
}

} // namespace orvelle
