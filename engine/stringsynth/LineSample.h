#pragma once
// The 16-bit cells the chorus and the ensemble keep their delay lines in.
#include <cstdint>

namespace orvelle {

// x x 32768 saturated to the 16-bit range before the conversion (which truncates toward zero);
// NaN stores silence, so a bad sample never reaches the line.
inline int16_t ToLineSample(float x) {
  const float scaled = x * 32768.0f;
  if (scaled >= 32767.0f) {
    return 32767;
  }
  if (scaled <= -32768.0f) {
    return -32768;
  }
  return scaled == scaled ? static_cast<int16_t>(scaled) : int16_t{0};
}

inline float FromLineSample(int16_t cell) { return static_cast<float>(cell) * (1.0f / 32768.0f); }

} // namespace orvelle
