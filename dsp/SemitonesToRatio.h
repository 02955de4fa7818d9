#pragma once
// Pitch ratio lookup: 2^(s/12) from a coarse semitone table and a fine 1/256-semitone table.
#include <array>

namespace orvelle {

// 2^((i - 128)/12): the whole semitones from -128 to 127.
extern const std::array<float, 256> kSemitoneRatioCoarse;
// 2^(i/3072): 256 steps across one semitone.
extern const std::array<float, 256> kSemitoneRatioFine;

// 2^(s/12) for s in [-128, 128). Callers' pitch sums (note + tuning + FM + chord) can leave that
// range, so s is clamped to it first (NaN counts as the low end) and the lookup never leaves the
// tables.
inline float SemitonesToRatio(float s) {
  constexpr float kHighest = 0x1.fffffep7f; // the largest float below 256
  float x = s + 128.0f;
  if (!(x >= 0.0f)) {
    x = 0.0f;
  } else if (x > kHighest) {
    x = kHighest;
  }
  const int i = static_cast<int>(x);
  const int j = static_cast<int>((x - static_cast<float>(i)) * 256.0f);
  return kSemitoneRatioFine[j] * kSemitoneRatioCoarse[i];
}

// Frequency in cycles per sample at the 48 kHz design rate of a note 69 (A4 = 440 Hz).
inline constexpr float kA4CyclesPerSample = 0.009166666f;

} // namespace orvelle
