/*
 * Sums the channels into mInput and clears both outputs. Each of the three bands then runs over
 * the whole block, with coefficients set once per block from the blended vowel, and its output is
 * added to main and aux at a fixed pan.
 */
#include "engine/stringsynth/FormantFilter.h"

namespace orvelle {

namespace {

constexpr StateVariableFilter kRestingBand{0.03142751f, 0.01f, 0.9986998f, 0.0f, 0.0f};

} // namespace

void FormantFilter::Init() {
  for (StateVariableFilter& band : mBands) {
    band = kRestingBand;
  }
}

void FormantFilter::Process(float position, float scale, float q, float* main, float* aux, int n) {
  for (int i = 0; i < n; ++i) {
    mInput[i] = main[i] + aux[i];
    main[i] = 0.0f;
    aux[i] = 0.0f;
  }
  // The factor 3.999 keeps vowel at 0..3 for position 0..1, so vowel + 1 stays inside the table;
  // position 0.5 gives vowel 1 and blend 0.9995.
  const float a = position * 3.999f;
  const int vowel = static_cast<int>(a);
  const float blend = a - static_cast<float>(vowel);
  for (int k = 0; k < 3; ++k) {
    const float from = kFormantFrequencies[vowel][k];
    const float to = kFormantFrequencies[vowel + 1][k];
    const float t = (from + (to - from) * blend) * scale / kEngineDesignRate;

    StateVariableFilter& filter = mBands[k];
    filter.mG = (11.583945f * t * t + 3.1415927f) * t; // about tan(pi t)
    filter.mR = 1.0f / q;
    filter.mH = 1.0f / (filter.mR * filter.mG + 1.0f + filter.mG * filter.mG);
    // The states run in locals and are stored back after the block.
    float s1 = filter.mS1;
    float s2 = filter.mS2;
    for (int i = 0; i < n; ++i) {
      const float v = (mInput[i] - filter.mR * s1 - filter.mG * s1 - s2) * filter.mH * filter.mG;
      const float band = v + s1;
      s1 = band + v;
      s2 += 2.0f * filter.mG * band;
      mBand[i] = band;
    }
    filter.mS1 = s1;
    filter.mS2 = s2;

    const float pan = 0.3f * static_cast<float>(k) + 0.2f; // F1 mostly right, F3 mostly left
    for (int i = 0; i < n; ++i) {
      main[i] += pan * mBand[i] * 0.5f;
      aux[i] += (1.0f - pan) * mBand[i] * 0.5f;
    }
  }
}

} // namespace orvelle
