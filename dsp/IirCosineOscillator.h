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
    float x = frequency - 0.25f;
    float k = -16.0f;
    if (x < 0.0f) {
      x = -x;
      k = 16.0f;
    } else if (x > 0.5f) {
      x = x - 0.5f;
      k = 16.0f;
    }
    mCoefficient = (1.0f - 2.0f * x) * (k * x);
    mValue = mCoefficient * 0.25f;
    mNextValue = 0.5f;
  }

  float Next() {
    const float old = mValue;
    mValue = mNextValue;
    mNextValue = mCoefficient * mNextValue - old;
    return mValue;
  }
};

} // namespace orvelle
