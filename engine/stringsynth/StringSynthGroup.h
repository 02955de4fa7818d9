#pragma once
// One chord group of the string-synth section: its note and chord, and its attack-decay envelope
// (a linear rise to 1, then a quartic fall to 0 along 1 - (1 - t)^4), advanced once per block.
// Audio thread; no allocation.
#include <cstdint>

namespace orvelle {

struct StringSynthGroup {
  static constexpr int16_t kStageAttack = 0;
  static constexpr int16_t kStageDecay = 1;
  static constexpr int16_t kStageFinished = 2;
  static constexpr int kShapeLinear = 0;
  static constexpr int kShapeQuartic = 1;

  // Rewrites the two segments (rates in phase per block) and advances the envelope by one block;
  // start restarts the attack from where the envelope stands (from 0 once it has finished).
  // Returns the envelope value.
  float Advance(bool start, float attackRate, float decayRate);

  float mNote = 0.0f; // semitones, 69 = 440 Hz
  float mLevels[3] = {0.0f, 1.0f, 0.0f};
  float mRates[2] = {0.1f, 0.001f};
  int mShapes[2] = {kShapeLinear, kShapeQuartic};
  int16_t mStage = kStageFinished;
  float mStart = 0.0f;
  float mValue = 0.0f;
  float mPhase = 0.0f;
  int mSegmentCount = 2;
  int mChord = 0; // kept across re-initialisations until the group next takes a chord
};

} // namespace orvelle
