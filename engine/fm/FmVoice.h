#pragma once
// Placeholder two-operator voice of the FM model: silent until the FM voice is built. The
// section writes the patch fields and, on a strike, both followers before each Process.

namespace orvelle {

struct FmVoice {
  float mFrequency = 0.004583333f; // cycles per sample at 48 kHz
  float mStructure = 0.5f;
  float mBrightness = 0.5f;
  float mDamping = 0.5f;
  float mPosition = 0.0f;
  float mLevelFollower = 0.0f;
  float mBrightnessFollower = 0.0f;

  void Reset() { *this = FmVoice{}; }

  // Writes n samples into main and aux.
  void Process(const float*, float* main, float* aux, int n) {
    for (int i = 0; i < n; ++i) {
      main[i] = 0.0f;
      aux[i] = 0.0f;
    }
  }
};

} // namespace orvelle
