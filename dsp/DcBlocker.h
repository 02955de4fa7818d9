#pragma once
// One-pole DC blocker, y = pole * y1 + x - x1. The owner sets the pole; the states start at 0.

namespace orvelle {

struct DcBlocker {
  float mPole = 0.0f;
  float mPreviousInput = 0.0f;
  float mPreviousOutput = 0.0f;

  // High-passes n samples in place.
  void Process(float* buffer, int n) {
    float x1 = mPreviousInput;
    float y1 = mPreviousOutput;
    for (int i = 0; i < n; ++i) {
      const float x = buffer[i];
      y1 = mPole * y1 + x - x1;
      x1 = x;
      buffer[i] = y1;
    }
    mPreviousInput = x1;
    mPreviousOutput = y1;
  }
};

} // namespace orvelle
