/*
 * Each sample advances the shared line and both LFO phases, then writes left at the write index
 * and right half a line away. It sums three taps per side whose delays add the slow and fast sines
 * at 0, +120 and -120 degrees; each side's third tap reads from the other channel's write
 * position.
 */
#include "engine/stringsynth/StringSynthEnsemble.h"

#include "dsp/EngineTables.h"

namespace orvelle {

namespace {

constexpr int kHalfLine = StringSynthEnsemble::kLineCells / 2; // the right channel's offset
constexpr float kSlowIncrement = 0.0000157f; // turns per sample, about 0.75 Hz
constexpr float kFastIncrement = 0.000137f;  // about 6.6 Hz
constexpr float kCentreSamples = 1024.0f;
constexpr float kFastShare = 0.1f;
constexpr float kTapGain = 0.33f;
// Together, 1365 + 1366 = 2731 splits the 4096 steps into thirds as evenly as integers allow.
constexpr int kThirdAhead = 1365;  // steps of 4096 in 120 degrees ahead
constexpr int kThirdBehind = 1366; // and behind
constexpr int kStepMask = kSineTableSteps - 1;

} // namespace

void StringSynthEnsemble::Init(int16_t* memory) {
  mLine.Bind(memory);
  mSlowPhase = 0.0f;
  mFastPhase = 0.0f;
}

void StringSynthEnsemble::Process(float* main, float* aux, int n) {
  const float dry = 1.0f - 0.5f * mAmount;
  const float fastDepth = kFastShare * mDepth;
  for (int i = 0; i < n; ++i) {
    mLine.Advance();
    mSlowPhase = AdvanceTurns(mSlowPhase, kSlowIncrement);
    mFastPhase = AdvanceTurns(mFastPhase, kFastIncrement);
    // Phases map straight to table steps, truncated and masked, with no interpolation between
    // entries.
    const int i1 = static_cast<int>(mSlowPhase * static_cast<float>(kSineTableSteps));
    const int i2 = static_cast<int>(mFastPhase * static_cast<float>(kSineTableSteps));
    // The fast sine sweeps one tenth as deep: a depth of 128 adds 12.8 x its sine.
    const float dA = mDepth * kSineTable[i1 & kStepMask] + fastDepth * kSineTable[i2 & kStepMask];
    const float dB =
        mDepth * kSineTable[(i1 + kThirdAhead) & kStepMask] + fastDepth * kSineTable[(i2 + kThirdAhead) & kStepMask];
    const float dC = mDepth * kSineTable[(i1 - kThirdBehind) & kStepMask] +
                     fastDepth * kSineTable[(i2 - kThirdBehind) & kStepMask];

    const int left = mLine.WriteIndex();
    const int right = (left - kHalfLine) & mLine.kMask;
    mLine.Write(left, main[i]);
    mLine.Write(right, aux[i]);
    const float wetLeft = kTapGain * (mLine.Tap(left, kCentreSamples + dA) + mLine.Tap(left, kCentreSamples + dB) +
                                      mLine.Tap(right, kCentreSamples + dC));
    const float wetRight = kTapGain * (mLine.Tap(right, kCentreSamples + dA) + mLine.Tap(right, kCentreSamples + dB) +
                                       mLine.Tap(left, kCentreSamples + dC));
    // The dry gain is 1 - amount / 2, so a full amount leaves the dry signal at 0.5.
    main[i] = wetLeft * mAmount + dry * main[i];
    aux[i] = wetRight * mAmount + dry * aux[i];
  }
}

} // namespace orvelle
