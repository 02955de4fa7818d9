#pragma once
// Vowel filter of the "StrSyn Formant" models: the sum of both channels runs through three
// band-pass filters tuned to a vowel's formants (Position sweeps through five vowels) and
// panned across the pair; the dry signal is not kept. Audio thread; no allocation.
#include <array>

#include "engine/EngineTypes.h"
#include "dsp/StateVariableFilter.h"

namespace orvelle {

inline constexpr int kVowelCount = 5;

// Formant frequencies F1, F2, F3 in Hz of each vowel.
inline constexpr std::array<std::array<float, 3>, kVowelCount> kFormantFrequencies = {{
    {700.0f, 1100.0f, 2400.0f},
    {500.0f, 1300.0f, 1700.0f},
    {400.0f, 2000.0f, 2500.0f},
    {600.0f, 800.0f, 2400.0f},
    {300.0f, 900.0f, 2200.0f},
}};

struct FormantFilter {
  // Resting coefficients (about 10 Hz) and cleared states.
  void Init();

  // Filters n (1..24) samples of main + aux into main and aux. position 0..1 picks the vowel
  // (0 is vowel 0, 1 nearly vowel 4), scale multiplies the formant frequencies, q sets each
  // band's sharpness (and its gain at the centre frequency).
  void Process(float position, float scale, float q, float* main, float* aux, int n);

  StateVariableFilter mBands[3];
  float mInput[kEngineBlockSize] = {};
  float mBand[kEngineBlockSize] = {};
};

} // namespace orvelle
