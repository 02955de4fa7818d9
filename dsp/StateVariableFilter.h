#pragma once
// Trapezoidal (zero-delay-feedback) state-variable low-pass with unity gain at DC.
// The owner sets g, r and h; the states start at 0. Audio thread, no allocation.

namespace orvelle {

struct StateVariableFilter {
  float mG = 0.0f;  // frequency coefficient, about tan(pi * cutoff)
  float mR = 0.0f;  // damping, 1/q
  float mH = 0.0f;  // normalisation 1/(1 + r g + g^2)
  float mS1 = 0.0f;
  float mS2 = 0.0f;

  // g from a cubic approximation of tan(pi c) for a cutoff c in cycles per sample (capped at
  // 0.499), and the matching h; the states are kept so a per-block update does not click.
  void SetCoefficientsFast(float cutoff, float damping) {
    const float c = cutoff < 0.499f ? cutoff : 0.499f;
    mG = (11.583945f * c * c + 3.1415927f) * c;
    mR = damping;
    mH = 1.0f / (1.0f + mR * mG + mG * mG);
  }

  // Low-passes n samples; out may equal in.
  void ProcessLowPass(const float* in, float* out, int n) {
    float s1 = mS1;
    float s2 = mS2;
    for (int i = 0; i < n; ++i) {
      const float v = (in[i] - mR * s1 - mG * s1 - s2) * mH * mG;
      const float band = v + s1;
      s1 = band + v;
      const float w = band * mG;
      const float low = w + s2;
      s2 = low + w;
      out[i] = low;
    }
    mS1 = s1;
    mS2 = s2;
  }
};

} // namespace orvelle
