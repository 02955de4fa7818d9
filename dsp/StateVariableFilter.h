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
      out[i] = LowPassStep(in[i], mR, mG, mH, s1, s2);
    }
    mS1 = s1;
    mS2 = s2;
  }

  // Filters that low-pass side by side, one lane of each frame apiece.
  static constexpr int kSideBySide = 4;
  // Low-passes n frames in place, lane k by filters[k]: the same values as each filter's
  // ProcessLowPass over its lane, but the filters' steps overlap instead of waiting on each
  // other. Lanes from `count` on are filtered too, and their filters keep their states.
  static void ProcessLowPassSideBySide(StateVariableFilter* filters, int count, float (*frames)[kSideBySide], int n) {
    float r[kSideBySide], g[kSideBySide], h[kSideBySide], s1[kSideBySide], s2[kSideBySide];
    for (int k = 0; k < kSideBySide; ++k) {
      r[k] = filters[k].mR;
      g[k] = filters[k].mG;
      h[k] = filters[k].mH;
      s1[k] = filters[k].mS1;
      s2[k] = filters[k].mS2;
    }
    for (int i = 0; i < n; ++i) {
      for (int k = 0; k < kSideBySide; ++k) {
        frames[i][k] = LowPassStep(frames[i][k], r[k], g[k], h[k], s1[k], s2[k]);
      }
    }
    for (int k = 0; k < count; ++k) {
      filters[k].mS1 = s1[k];
      filters[k].mS2 = s2[k];
    }
  }

private:
  // One step of the low-pass with coefficients r, g, h over the states s1 and s2.
  static float LowPassStep(float x, float r, float g, float h, float& s1, float& s2) {
    const float v = (x - r * s1 - g * s1 - s2) * h * g;
    const float band = v + s1;
    s1 = band + v;
    const float w = band * g;
    const float low = w + s2;
    s2 = low + w;
    return low;
  }
};

} // namespace orvelle
