#include "engine/strings/StringModel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "dsp/EngineTables.h"
#include "dsp/SemitonesToRatio.h"
#include "dsp/SharedRandom.h"

namespace orvelle {

namespace {

constexpr float kShortestPeriod = 4.0f;
constexpr float kLongestPeriod = 2044.0f; // leaves the Hermite read its neighbours in the line
constexpr float kDcBlockerPole = 0.9995833f; // 1 - 20/48000
constexpr float kShortestAllpass = 4.0f;

// The dispersion allpass y = z - v a, v = x + z a (z = v delayed by its line of m samples)
// delays a tone of the given period by this share of m.
float AllpassDelayShare(float dispersion, float period, float loopLength) {
  if (!(dispersion > 0.0f))
    return 1.0f;
  const float d = std::min(dispersion, 1.0f);
  const float stretch = (2.0f - d) * d * 0.475f;
  const float a = -0.618f * d / (d + 0.15f);
  constexpr float kLongestAllpass = static_cast<float>(StringModel::kDispersionLineSize - 1);
  const float m = std::floor(std::clamp(loopLength * stretch, 1.0f, kLongestAllpass));
  const float x = 2.0f * std::numbers::pi_v<float> * m / period;
  return 1.0f + 2.0f * std::atan2(a * std::sin(x), 1.0f - a * std::cos(x)) / x;
}

// tan(pi c) for a cutoff c in 0..0.5 cycles per sample, as an odd polynomial.
float LoopFilterCoefficient(float c) {
  const float c2 = c * c;
  return (((((c2 * 2799.8835f + 86.462036f) * c2 + 161.2053f) * c2 + 40.8207f) * c2 + 10.335365f) * c2 +
          3.1415927f) *
         c;
}

} // namespace

void StringModel::Init(bool dispersion) {
  *this = StringModel{};
  mDispersionEnabled = dispersion;
  mLoopFilter = {0.03142751f, 0.01f, 0.9986998f, 0.0f, 0.0f};
  mDcBlocker = {kDcBlockerPole, 0.0f, 0.0f};
}

void StringModel::Process(const float* in, float* main, float* aux, int n) {
  float frequency = mFrequency;
  if (!(frequency > 0.0f)) {
    frequency = 0.0f;
  }
  // The period, and the internal rate at which the loop must run to hold it in the line.
  float period = frequency > 0.0f ? 1.0f / frequency : kLongestPeriod;
  period = std::clamp(period, kShortestPeriod, kLongestPeriod);
  float rate = frequency * period;
  if (rate >= 0.9999f) {
    mClockPhase = 1.0f;
    rate = 1.0f;
  }

  const float steps = static_cast<float>(n);
  mDelayStep = (period - mDelay) / steps;
  mPickupStep = ((0.5f - 0.98f * std::fabs(mPosition - 0.5f)) - mPickupPosition) / steps;

  // The loop loses 60 dB (a factor 2^-10) in 0.07 s at damping 0 up to 17.92 s at damping 1.
  const float damping = mDamping;
  const float decaySamples = SemitonesToRatio(96.0f * damping * (2.0f - damping)) * 0.07f * 48000.0f;
  const float perPeriod = rate > 0.0f ? (-120.0f * period / rate) / decaySamples : -127.0f;
  float gain = SemitonesToRatio(std::max(-127.0f, perPeriod));

  float b2 = mBrightness * mBrightness;
  float semitones = std::min(84.0f, 48.0f * damping * damping + 24.0f + 24.0f * b2);
  float cutoff = std::min(0.499f, SemitonesToRatio(semitones) * frequency);
  if (damping >= 0.95f) {
    // Towards damping 1 the loop becomes lossless and open.
    const float t = (damping - 0.95f) * 20.0f;
    gain += (1.0f - gain) * t;
    b2 += (1.0f - b2) * t;
    semitones += (128.0f - semitones) * t;
    cutoff += (0.4999f - cutoff) * t;
  }
  mLoopBrightnessStep = (b2 - mLoopBrightness) / steps;
  mLoopGainStep = (gain - mLoopGain) / steps;

  const float g = LoopFilterCoefficient(cutoff);
  mLoopFilter.mG = g;
  mLoopFilter.mR = 2.0f;
  mLoopFilter.mH = 1.0f / (1.0f + 2.0f * g + g * g);

  // Shorten the line by the share of the period that the loop filter delays.
  const float k = std::clamp(semitones, 0.0f, 255.0f);
  const int j = static_cast<int>(k);
  const float compensation =
      kStringDelayCompensation[j] + (kStringDelayCompensation[j + 1] - kStringDelayCompensation[j]) * (k - static_cast<float>(j));
  mDelayFactorStep = ((1.0f - compensation) - mDelayFactor) / steps;

  if (mDispersionEnabled) {
    mDispersionStep = (mDispersion - mSmoothedDispersion) / steps;
    const float share = AllpassDelayShare(mDispersion, period, (1.0f - compensation) * period - 1.0f);
    mAllpassDelayShareStep = (share - mAllpassDelayShare) / steps;
    mNoiseCoefficient = SemitonesToRatio((mBrightness - 1.0f) * 48.0f);
  }

  for (int i = 0; i < n; ++i) {
    mClockPhase += rate;
    if (mClockPhase > 1.0f) {
      mClockPhase -= 1.0f;
      Step(in[i]);
    }
    main[i] += mPreviousOutput + (mOutput - mPreviousOutput) * mClockPhase;
    aux[i] += mPreviousPickup + (mPickup - mPreviousPickup) * mClockPhase;
  }
}

void StringModel::Step(float input) {
  mDelay += mDelayStep;
  mDelayFactor += mDelayFactorStep;
  mPickupPosition += mPickupStep;

  const float length = mDelayFactor * mDelay - 1.0f;
  float y;
  if (mDispersionEnabled) {
    mSmoothedDispersion += mDispersionStep;
    mAllpassDelayShare += mAllpassDelayShareStep;
    y = ReadDispersive(length);
  } else {
    y = ReadDelayHermite(mLine, length);
  }

  const float s = y + input;
  const float h1 = mLoopInput[0];
  const float h2 = mLoopInput[1];
  mLoopInput[1] = h1;
  mLoopInput[0] = s;
  const float lb = mLoopBrightness;
  const float lg = mLoopGain;
  mLoopBrightness += mLoopBrightnessStep;
  mLoopGain += mLoopGainStep;
  // A three-tap low-pass whose middle tap grows with brightness.
  float u = ((1.0f - lb) * 0.25f * (s + h2) + (1.0f + lb) * 0.5f * h1) * lg;
  mLoopFilter.ProcessLowPass(&u, &u, 1);
  mLine.Write(u);

  mPreviousOutput = mOutput;
  mPreviousPickup = mPickup;
  mOutput = u;
  const float q = std::clamp(mPickupPosition * mDelay, 0.0f, static_cast<float>(kDelayRingSize - 2));
  const unsigned qi = static_cast<unsigned>(q);
  const float a = mLine.mSamples[(qi + mLine.mWriteIndex) & kDelayRingMask];
  const float b = mLine.mSamples[(qi + mLine.mWriteIndex + 1u) & kDelayRingMask];
  mPickup = a + (b - a) * (q - static_cast<float>(qi));
}

float StringModel::ReadDispersive(float length) {
  const float w = 2.0f * SharedRandom::NextUniform() - 1.0f;
  const float bn = mNoiseCoefficient;
  mDispersionNoise += (w / (bn + 0.2f) - mDispersionNoise) * bn;

  const float d = mSmoothedDispersion;
  const float stretch = d > 0.0f ? (2.0f - d) * d * 0.475f : 0.0f;
  const float rattleAmount = d > 0.75f ? (d - 0.75f) * 4.0f : 0.0f;
  const float negative = d < 0.0f ? -d : 0.0f;
  const float ap = -0.618f * d / (std::fabs(d) + 0.15f);

  const float l = length * (1.0f + 0.025f * rattleAmount * rattleAmount * mDispersionNoise -
                            0.01f * negative * negative * mRattle);
  const float allpass = l * stretch;
  float y;
  if (!(allpass >= kShortestAllpass) || !(l - allpass >= kShortestAllpass)) {
    y = ReadDelayHermite(mLine, l);
  } else {
    // The allpass line holds at most 1023 samples of the stretch; a longer share stays at that.
    const unsigned m = static_cast<unsigned>(std::min(allpass, static_cast<float>(kDispersionLineSize - 1)));
    const float z = mDispersionLine[(m + mDispersionWriteIndex) & (kDispersionLineSize - 1)];
    // The allpass delays the fundamental by less than its line length: the plain line makes up
    // the rest, so the stretch moves the upper partials but leaves the note in tune.
    const float v = ReadDelayHermite(mLine, l - static_cast<float>(m) * mAllpassDelayShare) + z * ap;
    mDispersionLine[mDispersionWriteIndex] = v;
    mDispersionWriteIndex = (mDispersionWriteIndex - 1u) & (kDispersionLineSize - 1);
    y = z - v * ap;
  }

  float e = y;
  mDcBlocker.Process(&e, 1);
  y += (e - y) * negative; // negative dispersion removes the DC path
  mRattle = 2.0f * std::max(0.0f, std::fabs(y) - 0.025f) * (y > 0.0f ? 1.0f : -1.5f);
  return y;
}

} // namespace orvelle
