#pragma once
// A waveguide string of the string models: a 2048-sample loop with a three-tap low-pass, a loop
// filter and a Hermite read whose length is corrected for the filter's delay. The dispersive
// variant adds an allpass stage that stretches the partials (or, for negative dispersion, removes
// the DC path) and a rattle that modulates the length with the string's amplitude. Notes below
// 1/2044 cycles per sample run the loop at a reduced internal rate instead of a longer line.
//
// The voice renderer writes the five public fields before each Process. Audio thread only; no
// allocation.
#include "dsp/DcBlocker.h"
#include "dsp/ReadDelayHermite.h"
#include "dsp/StateVariableFilter.h"

namespace orvelle {

struct StringModel {
  static constexpr unsigned kDispersionLineSize = 1024;

  // Silence at 220 Hz; dispersion selects the dispersive process.
  void Init(bool dispersion);

  // Adds n (1..24) samples of the loop output to main and of the pickup to aux.
  void Process(const float* in, float* main, float* aux, int n);

  float mFrequency = 220.0f / 48000.0f; // cycles per sample at 48 kHz
  float mDispersion = 0.25f;            // -1..1
  float mBrightness = 0.5f;
  float mDamping = 0.3f;
  float mPosition = 0.8f; // pickup position

private:
  // One internal sample of the loop: reads the line, feeds it back through the loop filters and
  // updates the pickup.
  void Step(float input);
  float ReadDispersive(float length);

  float mDelay = 48000.0f / 220.0f; // the period, ramped per internal sample
  float mPickupPosition = 0.0f;     // folded into 0.01..0.5 of the period
  float mSmoothedDispersion = 0.0f;
  float mAllpassDelayShare = 1.0f; // the allpass's delay at the fundamental, per sample of its line
  float mDelayFactor = 0.0f; // 1 - the loop filter's share of the period
  bool mDispersionEnabled = false;
  float mDispersionNoise = 0.0f;
  float mClockPhase = 1.0f; // 0..1 between internal samples
  float mOutput = 0.0f;
  float mPreviousOutput = 0.0f;
  float mPickup = 0.0f;
  float mPreviousPickup = 0.0f;
  float mRattle = 0.0f;
  DelayRing mLine;
  float mDispersionLine[kDispersionLineSize] = {};
  unsigned mDispersionWriteIndex = 0; // moves downwards
  float mLoopInput[2] = {};           // the previous two loop inputs, newest first
  float mLoopBrightness = 0.0f;
  float mLoopBrightnessStep = 0.0f;
  float mLoopGain = 0.0f;
  float mLoopGainStep = 0.0f;
  StateVariableFilter mLoopFilter;
  DcBlocker mDcBlocker;

  // Per-block ramps, spread over the block's n output samples.
  float mDelayStep = 0.0f;
  float mDelayFactorStep = 0.0f;
  float mPickupStep = 0.0f;
  float mDispersionStep = 0.0f;
  float mAllpassDelayShareStep = 0.0f;
  float mNoiseCoefficient = 0.0f;
};

} // namespace orvelle
