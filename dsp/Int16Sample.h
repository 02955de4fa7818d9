#pragma once
// Samples stored as 16-bit cells, as the reverb memory and the string-synth delay lines keep them.
#include <cstdint>

namespace orvelle {

// x x 32768 saturated to the 16-bit range before the conversion (which truncates toward zero);
// NaN stores silence, so a bad sample never stays in a line.
inline int16_t ToInt16Sample(float x) {
  const float scaled = x * 32768.0f;
  if (scaled > -32768.0f && scaled < 32767.0f) { // the usual case; NaN fails both tests
    return static_cast<int16_t>(scaled);
  }
  if (scaled >= 32767.0f) {
    return 32767;
  }
  return scaled <= -32768.0f ? int16_t{-32768} : int16_t{0};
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

// Hermite4 over four cells of a power-of-two ring (mask = size - 1), as samples, for a read
// `delay` (>= 1) cells past `base` whose delay was split ahead: first = base + int(delay) - 1
// (the first of the four cells, masked here) and t = delay - int(delay). The same value as
// Hermite4 of the four FromInt16Sample values, at less cost: Hermite4's first steps are exact on
// cells, so they run on the integers, and the rest runs on values 2^16 times larger: a
// power-of-two scale does not change how a step rounds.
inline float ReadInt16HermiteSplit(const int16_t* cells, int32_t mask, int32_t unmaskedFirst, float t) {
  const int32_t first = unmaskedFirst & mask;
  int32_t xm1, x0, x1, x2;
  if (first <= mask - 3) {
    const int16_t* p = cells + first;
    xm1 = p[0];
    x0 = p[1];
    x1 = p[2];
    x2 = p[3];
  } else { // the four cells wrap
    xm1 = cells[first];
    x0 = cells[(first + 1) & mask];
    x1 = cells[(first + 2) & mask];
    x2 = cells[(first + 3) & mask];
  }
  // Hermite4's c, a and b, doubled: c2 = x1 - xm1, v = x0 - x1, 2w = c2 + 2v, 2a = 2w + 2v +
  // (x2 - x0), 2b = 2w + 2a.
  const int32_t c2 = x1 - xm1;
  const int32_t v = x0 - x1;
  const int32_t a2 = c2 + 4 * v + (x2 - x0);
  const int32_t b2 = c2 + 2 * v + a2;
  const float a = static_cast<float>(a2);
  const float b = static_cast<float>(b2);
  const float c = static_cast<float>(c2);
  constexpr float kHalfCell = 1.0f / 65536.0f;
  return (((a * t - b) * t + c) * t + static_cast<float>(2 * x0)) * kHalfCell;
}

} // namespace orvelle
