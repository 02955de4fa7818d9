#pragma once
// A cosine by recurrence: after Init(f) the steps return 0.5 cos(2 pi f k) for k = 0, 1, 2, ...
// (swinging between -0.5 and 0.5) at two multiplies a step.

namespace orvelle {

struct IirCosineOscillator {
  float mValue = 0.0f;
  float mNextValue = 0.0f;
  float mCoefficient = 0.0f;

  // f in cycles per step. The coefficient is a parabolic approximation of 2 cos(2 pi f), exact at
  // f = 0, 0.25 and 0.5.
  void Init(float frequency) {
    mCoefficient = Coefficient(frequency);
    mValue = ValueBeforeFirst(mCoefficient);
    mNextValue = kFirstValue;
  }

  float Next() {
    mValue = Step(mCoefficient, mValue, mNextValue);
    return mValue;
  }

  // The same steps on plain values, for owners that run several oscillators side by side: the
  // coefficient for f, the value one step before the first, and the first value.
  static float Coefficient(float frequency) {
    // Without branches, so that side-by-side oscillators vectorise.
    const float x = frequency - 0.25f;
    const bool outer = x < 0.0f || x > 0.5f;
    const float folded = x < 0.0f ? -x : (x > 0.5f ? x - 0.5f : x);
    return (1.0f - 2.0f * folded) * ((outer ? 16.0f : -16.0f) * folded);
  }
  static float ValueBeforeFirst(float coefficient) { return coefficient * 0.25f; }
  static constexpr float kFirstValue = 0.5f;
  // Moves the pair (value, next) one step on and returns the new value.
  static float Step(float coefficient, float value, float& next) {
    const float stepped = next;
    next = coefficient * next - value;
    return stepped;
  }
};

} // namespace orvelle
