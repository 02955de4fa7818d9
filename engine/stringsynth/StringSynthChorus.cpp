#include "engine/stringsynth/StringSynthChorus.h"

#include "dsp/EngineTables.h"

namespace orvelle {

namespace {

constexpr float kPhase1Increment = 0.00000417f;  // turns per sample, about 0.2 Hz
constexpr float kPhase2Increment = 0.000005417f; // about 0.26 Hz
constexpr float kTap1Samples = 1200.0f;
constexpr float kTap2Samples = 800.0f;

// Sine (quarter 0) or cosine (quarter 1024) of a phase in 0..1, interpolated. The step index is
// wrapped before the quarter is added, so the read stays inside the table's extra quarter.
float SineAt(float phase, int quarter) {
  const float x = phase * static_cast<float>(kSineTableSteps);
  const int whole = static_cast<int>(x);
  const float fraction = x - static_cast<float>(whole);
  const int i = (whole & (kSineTableSteps - 1)) + quarter;
  const float a = kSineTable[i];
  return a + (kSineTable[i + 1] - a) * fraction;
}

} // namespace

void StringSynthChorus::Init(int16_t* memory) {
  mLine.Bind(memory);
  mPhase1 = 0.0f;
  mPhase2 = 0.0f;
}

float StringSynthChorus::Tap(float delay) const { return mLine.Tap(mLine.WriteIndex(), delay); }

void StringSynthChorus::Process(float* main, float* aux, int n) {
  constexpr int kQuarter = kSineTableSteps / 4;
  const float dry = 1.0f - 0.5f * mAmount;
  for (int i = 0; i < n; ++i) {
    mLine.Advance();
    mPhase1 = AdvanceTurns(mPhase1, kPhase1Increment);
    mPhase2 = AdvanceTurns(mPhase2, kPhase2Increment);
    const float s1 = SineAt(mPhase1, 0);
    const float c1 = SineAt(mPhase1, kQuarter);
    const float s2 = SineAt(mPhase2, 0);
    const float c2 = SineAt(mPhase2, kQuarter);

    mLine.Write(mLine.WriteIndex(), 0.5f * main[i] + 0.5f * aux[i]);
    const float left = 0.5f * Tap(kTap1Samples + mDepth * s1) + 0.5f * Tap(kTap2Samples + mDepth * s2);
    const float right = 0.5f * Tap(kTap2Samples + mDepth * c1) + 0.5f * Tap(kTap1Samples + mDepth * c2);
    main[i] = left * mAmount + dry * main[i];
    aux[i] = right * mAmount + dry * aux[i];
  }
}

} // namespace orvelle
