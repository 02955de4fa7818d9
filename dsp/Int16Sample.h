#pragma once
// Samples stored as 16-bit cells, as the reverb memory and the string-synth delay lines keep them.
#include <cstdint>

namespace orvelle {

// x x 32768 saturated to the 16-bit range before the conversion (which truncates toward zero);
// NaN stores silence, so a bad sample never stays in a line.
inline int16_t ToInt16Sample(float x) {
  const float scaled = x * 32768.0f;
  if (scaled >= 32767.0f) {
    return 32767;
  }
  if (scaled <= -32768.0f) {
    return -32768;
  }
  return scaled == scaled ? static_cast<int16_t>(scaled) : int16_t{0};
}

// The cell as a sample in -1..1.
inline float FromInt16Sample(int16_t cell) { return static_cast<float>(cell) * (1.0f / 32768.0f); }

// Linear read of a power-of-two ring of cells (mask = size - 1), `delay` (>= 0) cells past `base`.
inline float ReadInt16Linear(const int16_t* cells, int32_t mask, int32_t base, float delay) {
  const int32_t whole = static_cast<int32_t>(delay);
  const float fraction = delay - static_cast<float>(whole);
  const float a = FromInt16Sample(cells[(base + whole) & mask]);
  const float b = FromInt16Sample(cells[(base + whole + 1) & mask]);
  return a + (b - a) * fraction;
}

} // namespace orvelle
