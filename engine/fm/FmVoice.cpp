#include "engine/fm/FmVoice.h"

#include <algorithm>
#include <cmath>

#include "dsp/EngineTables.h"
#include "dsp/SemitonesToRatio.h"

namespace orvelle {

namespace {

constexpr float kTurn = 4294967296.0f; // 2^32

// Phase step of a frequency in cycles per sample, truncated toward zero and wrapped to 32 bits.
// Frequencies beyond +-16 cycles alias anyway, so they are clamped to keep the conversion defined.
uint32_t PhaseIncrement(float cycles) {
  const float c = std::isfinite(cycles) ? std::clamp(cycles, -16.0f, 16.0f) : 0.0f;
  return static_cast<uint32_t>(static_cast<int64_t>(c * kTurn));
}

// A phase offset in turns at a resolution of 8 (2^29 steps per turn), wrapped into one turn first
// so any finite offset converts safely.
uint32_t PhaseOffset(float turns) {
  if (!std::isfinite(turns)) {
    return 0;
  }
  const float fraction = turns - std::floor(turns); // 0..1
  return static_cast<uint32_t>(fraction * 536870912.0f) * 8u;
}

float Sine(uint32_t phase) {
  const uint32_t index = phase >> 20;
  const float fraction = static_cast<float>(phase << 12) * 0x1p-32f;
  const float a = kSineTable[index];
  return a + (kSineTable[index + 1] - a) * fraction;
}

} // namespace

void FmVoice::Process(const float* in, float* main, float* aux, int n) {
  const float sustain = mDamping < 0.9f ? 1.0f : (1.0f - mDamping) * 10.0f;
  // 60 dB falls of the level follower in 0.1 * 2^(8 damping) s, of the brightness follower in
  // 0.1 * 2^(7 damping) s.
  const float levelFall = 1.0f - std::pow(0.001f, 1.0f / (SemitonesToRatio(96.0f * mDamping) * 0.1f * 48000.0f));
  const float brightnessFall =
      1.0f - std::pow(0.001f, 1.0f / (SemitonesToRatio(84.0f * mDamping) * 0.1f * 48000.0f));

  const float m = std::clamp(mStructure, 0.0f, 0.9999f) * 128.0f;
  const int i = static_cast<int>(m);
  const float semitones = kFmRatioQuantiser[i] + (kFmRatioQuantiser[i + 1] - kFmRatioQuantiser[i]) * (m - static_cast<float>(i));
  const float modulatorTarget = std::min(0.5f, SemitonesToRatio(semitones) * mFrequency);
  const float z = (mPosition - 0.5f) * 2.0f;
  // Below the centre Position, the carrier bends the modulator's frequency.
  const float frequencyFeedback = z < 0.0f ? 0.5f * z * z : 0.0f;

  const float steps = static_cast<float>(n);
  const float carrierStep = (mFrequency - mCarrierFrequency) / steps;
  const float modulatorStep = (modulatorTarget - mModulatorFrequency) / steps;
  const float indexControlStep = (mBrightness - mIndexControl) / steps;
  const float feedbackStep = (z - mFeedback) / steps;

  for (int j = 0; j < n; ++j) {
    const float x = in[j];
    mSplitHighLow += mSplitHighG * mSplitHighBand;
    const float high = x - mSplitHighR * mSplitHighBand - mSplitHighLow;
    mSplitHighBand += mSplitHighG * high;
    mSplitLowLow += mSplitLowG * mSplitLowBand;
    const float mid = mSplitHighLow - mSplitLowR * mSplitLowBand - mSplitLowLow;
    mSplitLowBand += mSplitLowG * mid;

    const float bands[3] = {std::fabs(mSplitLowLow), std::fabs(mid), std::fabs(high)};
    for (int b = 0; b < 3; ++b) {
      const float d = bands[b] - mBandEnergy[b];
      mBandEnergy[b] += d * (d > 0.0f ? mRise[b] : mFall[b]);
    }
    const float energy = mBandEnergy[0] + mBandEnergy[1] + mBandEnergy[2];
    const float share = (0.5f * mBandEnergy[1] + mBandEnergy[2]) / (energy + 0.001f);
    const float shareStep = share - mBrightnessEstimate;
    mBrightnessEstimate += shareStep * (shareStep > 0.0f ? 0.05f : 0.001f);

    const float levelStep = energy - mLevelFollower;
    mLevelFollower += levelStep * (levelStep > 0.0f ? 0.05f : levelFall);
    // The curve 2E(2 - E) turns negative above E = 2, which would drive the index, and with it
    // the amplitude's rate, ever further negative until the voice runs away. Louder input stays
    // at the curve's end (0) instead.
    const float e = std::min(energy, 2.0f);
    const float brightnessTarget = 2.0f * e * (2.0f - e) * mBrightnessEstimate;
    const float brightnessStep = brightnessTarget - mBrightnessFollower;
    mBrightnessFollower += brightnessStep * (brightnessStep > 0.0f ? 0.01f : brightnessFall);

    mIndexControl += indexControlStep;
    const float u2 = mIndexControl * mIndexControl;
    const float v = u2 < 0.5f ? 2.0f * u2 : 1.0f;
    const float w = u2 < 0.5f ? 0.0f : 2.0f * u2 - 1.0f;
    const float indexTarget = 2.0f * (((mBrightnessFollower - 0.5f) * sustain + 0.5f) * v + w);
    const float slew = 0.015f * v + 0.005f;
    mIndex += std::clamp(indexTarget - mIndex, -slew, slew);

    mModulatorFrequency += modulatorStep;
    mCarrierFrequency += carrierStep;
    mModulatorPhase += PhaseIncrement((1.0f + frequencyFeedback * mFeedbackSample) * mModulatorFrequency);
    mCarrierPhase += PhaseIncrement(mCarrierFrequency);

    mFeedback += feedbackStep;
    const float phaseFeedback = mFeedback > 0.0f ? 0.25f * mFeedback * mFeedback : 0.0f;
    const float modulator = Sine(mModulatorPhase + PhaseOffset(phaseFeedback * mFeedbackSample));
    mAmplitude += (((mLevelFollower - 1.0f) * sustain + 1.0f) - mAmplitude) * (0.045f * mIndex + 0.005f);
    const float carrier = Sine(mCarrierPhase + PhaseOffset(modulator * mIndex));
    mFeedbackSample += (carrier - mFeedbackSample) * 0.1f;

    main[j] = (0.5f * modulator + carrier) * mAmplitude;
    aux[j] = 0.5f * modulator * mAmplitude;
  }
}

} // namespace orvelle
