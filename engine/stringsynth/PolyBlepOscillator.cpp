/*
 * Step keeps the naive square and saw one sample ahead in mNextSquare and mNextSaw, so an edge's
 * polynomial correction can touch both the sample before it and the one after. RenderShape ramps
 * the increment and weights linearly over the block and feeds the square through a one-pole filter
 * whose state carries across blocks.
 */
#include "engine/stringsynth/PolyBlepOscillator.h"

namespace orvelle {

namespace {

// The square's weight above the fade frequency: 1 at 0.17 down to 0 at 0.25 cycles per sample.
float FadedSquareWeight(float f, float b) {
  // For example, f 0.21 gives b x (1 - 0.04 x 12.5) = b / 2.
  return f >= PolyBlepOscillator::kFadeFrequency ? b * (1.0f - (f - PolyBlepOscillator::kFadeFrequency) * 12.5f)
                                                 : b;
}

} // namespace

void PolyBlepOscillator::Step(float increment, float& square, float& saw) {
  mPhase += increment;
  square = mNextSquare;
  saw = mNextSaw;
  float nextSquareCorrection = 0.0f;
  float nextSawCorrection = 0.0f;
  if (mSquareHigh == 0 && mPhase >= 0.5f) {
    // d is how far past the edge the phase stepped, in samples: phase 0.53 after an increment of
    // 0.1 gives d 0.3.
    const float d = (mPhase - 0.5f) / increment;
    mSquareHigh = 1;
    nextSquareCorrection = -0.5f * (1.0f - d) * (1.0f - d);
    square += 0.5f * d * d;
  }
  // Only one wrap per step is handled, so the increment must stay below 1; both the saw and the
  // square fall here.
  if (mPhase >= 1.0f) {
    mPhase -= 1.0f;
    mSquareHigh = 0;
    const float e = mPhase / increment;
    square -= 0.5f * e * e;
    saw -= 0.5f * e * e;
    nextSquareCorrection += 0.5f * (1.0f - e) * (1.0f - e);
    nextSawCorrection = 0.5f * (1.0f - e) * (1.0f - e);
  }
  mNextSquare = nextSquareCorrection + (mPhase >= 0.5f ? 1.0f : 0.0f);
  mNextSaw = nextSawCorrection + mPhase;
}

template <bool kOvertone>
void PolyBlepOscillator::RenderShape(float f, float b, float c, float* out, int n) {
  // Returns before touching state or out; the glide below divides by n, so n must be above 0.
  if (f >= kSilentFrequency) {
    return;
  }
  b = FadedSquareWeight(f, b);
  const float scale = 1.0f / static_cast<float>(n);
  const float incrementStep = (f - mIncrement) * scale;
  const float weight1Step = (b - mWeight1) * scale;
  const float weight2Step = (c - mWeight2) * scale;
  float increment = mIncrement;
  float weight1 = mWeight1;
  float weight2 = mWeight2;
  float filter = mFilter;
  for (int i = 0; i < n; ++i) {
    if constexpr (kOvertone) {
      increment = f;
    } else {
      increment += incrementStep;
    }
    float square = 0.0f;
    float saw = 0.0f;
    Step(increment, square, saw);
    weight1 += weight1Step;
    weight2 += weight2Step;
    if constexpr (kOvertone) {
      const float bipolar = 2.0f * square - 1.0f;
      // A one-pole low-pass with coefficient 2 x increment; subtracting it from the square leaves
      // the high-passed pulse.
      filter += (bipolar - filter) * 2.0f * increment;
      out[i] += (2.0f * saw - 1.0f) * weight2 + (bipolar - filter) * 0.5f * weight1;
    } else {
      filter += ((square - 0.5f) * 4.0f - filter) * 2.0f * increment;
      out[i] += (2.0f * saw - 1.0f) * weight2 + weight1 * filter;
    }
  }
  if constexpr (!kOvertone) {
    mIncrement = increment;
  }
  mWeight1 = weight1;
  mWeight2 = weight2;
  mFilter = filter;
}

void PolyBlepOscillator::Render(float f, float b, float c, float* out, int n) { RenderShape<false>(f, b, c, out, n); }

void PolyBlepOscillator::RenderOvertone(float f, float b, float c, float* out, int n) {
  RenderShape<true>(f, b, c, out, n);
}

} // namespace orvelle
