/*
 * Follows the peak level with separate attack and release coefficients, and reshapes the gain
 * above the threshold before tanh.
 */
#include "effects/delay/DelaySaturator.h"

#include <algorithm>
#include <cmath>

namespace orvelle {

void DelaySaturator::Init(double sampleRate) {
  mEnvelope = 0.0;
  mAttack = std::exp(-1.0 / (sampleRate * 0.005));
  mRelease = std::exp(-1.0 / (sampleRate * 0.05));
}

double DelaySaturator::Process(double x) {
  const double a = std::fabs(x);
  const double c = a > mEnvelope ? mAttack : mRelease;
  mEnvelope = (1.0 - c) * a + c * mEnvelope;
  if (mEnvelope > kThreshold) {
    // Example: an envelope of 2 gives 0.5 × 4^0.25 / 2 ≈ 0.354, so a peak of 2 enters tanh as
    // about 0.71.
    const double gain = kThreshold * std::pow(mEnvelope / kThreshold, 1.0 / kRatio) / std::max(mEnvelope, 1e-10);
    return std::tanh(x * gain);
  }
  return std::tanh(x);
}

} // namespace orvelle
