/*
 * Checks ApplyModCurve(f, curve, slot), which shapes a bipolar modulation value by curve type. The
 * first test traces one input per curve against a hand-computed output. The second sweeps every
 * curve over several slots and the whole input range, requiring results within [−1, 1] and
 * identical on a repeated call.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/modulation/ModCurve.h"
#include "core/modulation/ModTypes.h"

namespace orvelle::test {
namespace {

TEST(ModCurve, ShapesSourceValuesAsTabled) {
  struct Row {
    const char* label;
    float f;
    int curve;
    int slot;
    float expected;
  };
  // The rows imply the random-smooth shape f + 0.3·sin(31·slot + 127·f), clamped to [−1, 1]. On
  // slot 0 at f = 0 this gives 0; at f = 1 it clamps to 1.
  const float smoothSlot2 = 0.25f + 0.3f * std::sin(31.0f * 2.0f + 127.0f * 0.25f);
  // The stepped rows fit eight levels spaced 2/7 apart from −1: index floor((f+1)·4). For f = −0.7
  // that gives 1, so −5/7. For f = 1 it gives 8, so 9/7, folded to 1. The s-curve rows fit
  // smoothstep on (f+1)/2: f = 0.5 gives 0.84375, rescaled to 0.6875.
  const Row rows[] = {
      {"linear passes through", -0.4f, kCurveLinear, 0, -0.4f},
      {"exponential squares", 0.5f, kCurveExponential, 0, 0.25f},
      {"exponential keeps the sign", -0.5f, kCurveExponential, 0, -0.25f},
      {"logarithmic takes the root", 0.25f, kCurveLogarithmic, 0, 0.5f},
      {"logarithmic keeps the sign", -0.25f, kCurveLogarithmic, 0, -0.5f},
      {"s-curve centre", 0.0f, kCurveSCurve, 0, 0.0f},
      {"s-curve top", 1.0f, kCurveSCurve, 0, 1.0f},
      {"s-curve bottom", -1.0f, kCurveSCurve, 0, -1.0f},
      {"s-curve flattens near the ends", 0.5f, kCurveSCurve, 0, 0.6875f},
      {"stepped bottom", -1.0f, kCurveStepped, 0, -1.0f},
      {"stepped top folds 9/7 back to 1", 1.0f, kCurveStepped, 0, 1.0f},
      {"stepped centre is the fifth level", 0.0f, kCurveStepped, 0, 1.0f / 7.0f},
      {"stepped just below centre", -0.01f, kCurveStepped, 0, -1.0f / 7.0f},
      {"stepped second level", -0.7f, kCurveStepped, 0, -5.0f / 7.0f},
      {"random smooth at 0 on slot 0", 0.0f, kCurveRandomSmooth, 0, 0.0f},
      {"random smooth depends on the slot", 0.25f, kCurveRandomSmooth, 2, smoothSlot2},
      {"random smooth clamps", 1.0f, kCurveRandomSmooth, 0, 1.0f},
      {"threshold maps 0 to 0", 0.0f, kCurveThreshold, 0, 0.0f},
      {"threshold above 0", 0.01f, kCurveThreshold, 0, 1.0f},
      {"threshold below 0", -0.8f, kCurveThreshold, 0, 0.0f},
      {"inverted", 0.3f, kCurveInverted, 0, -0.3f},
      {"bipolar doubles", 0.3f, kCurveBipolar, 0, 0.6f},
      {"bipolar clamps high", 0.6f, kCurveBipolar, 0, 1.0f},
      {"bipolar clamps low", -0.7f, kCurveBipolar, 0, -1.0f},
      {"unknown curve passes through", 0.7f, 9, 0, 0.7f},
      {"negative curve passes through", 0.7f, -1, 0, 0.7f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // A tolerance of 1e-6 absorbs float rounding in the trigonometric and root cases.
    EXPECT_NEAR(ApplyModCurve(row.f, row.curve, row.slot), row.expected, 1e-6f);
  }
}

TEST(ModCurve, StaysWithinUnitRangeAndIsRepeatable) {
  // Only ids from kCurveLinear to kCurveBipolar are swept. The pass-through ids are covered by the
  // table.
  for (int curve = kCurveLinear; curve <= kCurveBipolar; ++curve) {
    for (int slot = 0; slot < 5; ++slot) {
      for (int step = 0; step <= 200; ++step) {
        // Inputs run from −1 to 1 in steps of 0.01, 201 values in all.
        const float f = static_cast<float>(step - 100) / 100.0f;
        const float y = ApplyModCurve(f, curve, slot);
        ASSERT_TRUE(y >= -1.0f && y <= 1.0f) << "curve " << curve << " f " << f;
        // Exact equality requires each curve to depend on its arguments alone, with no internal
        // state, including the random-smooth curve.
        ASSERT_EQ(y, ApplyModCurve(f, curve, slot));
      }
    }
  }
}

} // namespace
} // namespace orvelle::test
