#include "engine/stringsynth/StringSynthEnsemble.h"

#include <algorithm>

#include "dsp/EngineTables.h"
#include "dsp/Int16Sample.h"

namespace orvelle {

namespace {

constexpr int kLineMask = StringSynthEnsemble::kLineCells - 1;
constexpr int kHalfLine = StringSynthEnsemble::kLineCells / 2; // the right channel's offset
constexpr float kSlowIncrement = 0.0000157f; // turns per sample, about 0.75 Hz
constexpr float kFastIncrement = 0.000137f;  // about 6.6 Hz
constexpr float kCentreSamples = 1024.0f;
constexpr float kFastShare = 0.1f;
constexpr float kTapGain = 0.33f;
constexpr int kThirdAhead = 1365;  // steps of 4096 in 120 degrees ahead
constexpr int kThirdBehind = 1366; // and behind
constexpr int kStepMask = kSineTableSteps - 1;

float Wrap(float phase) { return phase >= 1.0f ? phase - 1.0f : phase; }

} // namespace

void StringSynthEnsemble::Init(int16_t* memory) {
  mLine = memory;
  std::fill(mLine, mLine + kLineCells, int16_t{0});
  mWriteIndex = 0;
  mSlowPhase = 0.0f;
  mFastPhase = 0.0f;
}

float StringSynthEnsemble::Tap(int base, float delay) const { return ReadInt16Linear(mLine, kLineMask, base, delay); }

void StringSynthEnsemble::Process(float* main, float* aux, int n) {
  const float dry = 1.0f - 0.5f * mAmount;
  const float fastDepth = kFastShare * mDepth;
  for (int i = 0; i < n; ++i) {
    mWriteIndex = (mWriteIndex - 1) & kLineMask;
    mSlowPhase = Wrap(mSlowPhase + kSlowIncrement);
    mFastPhase = Wrap(mFastPhase + kFastIncrement);
    const int i1 = static_cast<int>(mSlowPhase * static_cast<float>(kSineTableSteps));
    const int i2 = static_cast<int>(mFastPhase * static_cast<float>(kSineTableSteps));
    const float dA = mDepth * kSineTable[i1 & kStepMask] + fastDepth * kSineTable[i2 & kStepMask];
    const float dB =
        mDepth * kSineTable[(i1 + kThirdAhead) & kStepMask] + fastDepth * kSineTable[(i2 + kThirdAhead) & kStepMask];
    const float dC = mDepth * kSineTable[(i1 - kThirdBehind) & kStepMask] +
                     fastDepth * kSineTable[(i2 - kThirdBehind) & kStepMask];

    const int left = mWriteIndex;
    const int right = (mWriteIndex - kHalfLine) & kLineMask;
    mLine[left] = ToInt16Sample(main[i]);
    mLine[right] = ToInt16Sample(aux[i]);
    const float wetLeft =
        kTapGain * (Tap(left, kCentreSamples + dA) + Tap(left, kCentreSamples + dB) + Tap(right, kCentreSamples + dC));
    const float wetRight =
        kTapGain * (Tap(right, kCentreSamples + dA) + Tap(right, kCentreSamples + dB) + Tap(left, kCentreSamples + dC));
    main[i] = wetLeft * mAmount + dry * main[i];
    aux[i] = wetRight * mAmount + dry * aux[i];
  }
}

} // namespace orvelle
