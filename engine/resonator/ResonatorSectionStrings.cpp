// The resonator section's string voices: one dispersive string for String and String + Reverb, or
// 8 / polyphony strings for Sympathetic and Symp Quant, where the first string is excited and
// drives the others.
#include <algorithm>
#include <cmath>

#include "dsp/SemitonesToRatio.h"
#include "engine/resonator/ResonatorSection.h"
#include "engine/strings/SympatheticTuning.h"

namespace orvelle {

namespace {

// Dispersion from Structure: negative below 0.24, none up to 0.26, then rising towards 1.
float DispersionFromStructure(float s) {
  if (s < 0.24f) {
    return (s - 0.24f) * 4.166f;
  }
  if (s > 0.26f) {
    return (s - 0.26f) * 1.35135f;
  }
  return 0.0f;
}

} // namespace

void ResonatorSection::RenderStringVoice(int voice, const PerformanceInput& performance, const ResonatorPatch& patch,
                                         float frequency, float cutoff, int n) {
  const bool sympathetic = mModel == kModelSympathetic || mModel == kModelSympQuant;
  const int count = sympathetic ? kStringCount / mPolyphony : 1;
  float targets[kStringCount] = {frequency};
  if (sympathetic) {
    const float parameter =
        mModel == kModelSympathetic ? patch.mStructure : static_cast<float>(performance.mChord) + 2.0f;
    float notes[kStringCount];
    ComputeSympatheticStringNotes(mPolyphony, performance.mTonic + performance.mFm,
                                  performance.mTonic + mVoiceNotes[voice] + performance.mFm, parameter, notes, count);
    for (int i = 0; i < count; ++i) {
      targets[i] = SemitonesToRatio(notes[i] - 69.0f) * kA4CyclesPerSample;
    }
  }

  const bool active = voice == mActiveVoice;
  if (active) {
    const float scale = 1.0f / std::sqrt(2.0f * static_cast<float>(count));
    for (int j = 0; j < n; ++j) {
      mExcitation[j] *= scale;
    }
  }
  mExcitationFilters[voice].ProcessLowPass(mExcitation, mExcitation, n);
  if (performance.mInternalExciter) {
    if (active && performance.mStrum) {
      mPlucks[voice].Start(patch.mPosition, frequency, cutoff);
    }
    // Every voice's pluck runs, so a burst goes on after the strum moved to another voice.
    mPlucks[voice].Process(mPluckBlock, n);
    for (int j = 0; j < n; ++j) {
      mExcitation[j] += mPluckBlock[j];
    }
  }
  mDcBlockers[voice].Process(mExcitation, n);

  std::fill(mVoiceMain, mVoiceMain + n, 0.0f);
  std::fill(mVoiceAux, mVoiceAux + n, 0.0f);
  const float dispersion = DispersionFromStructure(patch.mStructure);
  for (int i = 0; i < count; ++i) {
    const int s = i * mPolyphony + voice;
    const float sweep = mStringOscillators[s].Next(); // -0.5..0.5
    float damping = mModel == kModelStringReverb ? (2.0f - patch.mDamping) * patch.mDamping : patch.mDamping;
    float brightness = patch.mBrightness;
    float position = patch.mPosition;
    float glide = 1.0f;
    const float* input = mExcitation;
    if (i > 0 && performance.mInternalExciter) {
      // A sympathetic string: rings longer and brighter, its pickup swept by a slow oscillator,
      // gliding to its note, fed by the first string.
      damping = 0.27f * patch.mDamping + 0.7f;
      const float bb = patch.mBrightness * (2.0f - patch.mBrightness);
      brightness = bb * (2.0f - bb);
      position = patch.mPosition + 0.9f * (0.5f - std::fabs(0.5f - patch.mPosition)) * (sweep + 0.5f);
      glide = SemitonesToRatio((brightness - 1.0f) * 36.0f);
      input = mSympatheticFeed;
    }
    StringModel& string = mStrings[s];
    string.mDispersion = dispersion;
    string.mBrightness = brightness;
    string.mDamping = damping + (0.95f - damping) * static_cast<float>(i) / static_cast<float>(count);
    string.mPosition = position;
    string.mFrequency += (targets[i] - string.mFrequency) * glide;
    string.Process(input, mVoiceMain, mVoiceAux, n);
    if (i == 0) {
      const float feed = 0.2f / static_cast<float>(count);
      for (int j = 0; j < n; ++j) {
        mSympatheticFeed[j] = (mVoiceMain[j] - mVoiceAux[j]) * feed;
      }
    }
  }
}

} // namespace orvelle
