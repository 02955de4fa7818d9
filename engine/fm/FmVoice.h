#pragma once
// The voice of the FM model: a modulator and a carrier reading the sine table, with no note
// envelope. The voice splits its input into three bands and follows their energy; the energy sets
// the amplitude, and energy times the share of mid and high bands sets the modulation index.
// Damping sets both decay times (and above 0.9 a sustained drone), Brightness the index range,
// Structure the modulator ratio, Position the carrier's feedback into the modulator.
//
// The section writes the five patch fields before each Process and, on a strike, sets both
// followers to 1. Audio thread only; no allocation.
#include <cstdint>


namespace orvelle {

struct FmVoice {
  // The section's per-model set-up: silence at 220 Hz with mid settings.
  void Reset() { *this = FmVoice{}; }

  // Renders n (1..24) samples from the n input samples; writes (not adds) main and aux.
  void Process(const float* in, float* main, float* aux, int n);

  // Written by the section each block (frequency in cycles per sample at 48 kHz).
  float mFrequency = 220.0f / 48000.0f;
  float mStructure = 0.5f;
  float mBrightness = 0.5f;
  float mDamping = 0.5f;
  float mPosition = 0.0f;

  // Smoothed towards their block targets, reached at the end of each block.
  float mCarrierFrequency = 220.0f / 48000.0f;
  float mModulatorFrequency = 220.0f / 48000.0f;
  float mIndexControl = 0.5f;
  float mFeedback = 0.0f;

  float mLevelFollower = 0.0f;      // follows the summed band energy; drives the amplitude
  float mBrightnessFollower = 0.0f; // follows energy times brightness; drives the index
  float mAmplitude = 0.0f;
  float mIndex = 0.0f;
  uint32_t mCarrierPhase = 0; // a full turn is 2^32
  uint32_t mModulatorPhase = 0;
  float mFeedbackSample = 0.0f; // the carrier output, one-pole smoothed

  // Band splits: 160 Hz on the low part of the 1600 Hz split of the input.
  float mSplitLowG = 0.020943953f; // 2 pi 160 / 48000
  float mSplitLowR = 2.0f;
  float mSplitLowLow = 0.0f;
  float mSplitLowBand = 0.0f;
  float mSplitHighG = 0.20943953f; // 2 pi 1600 / 48000
  float mSplitHighR = 2.0f;
  float mSplitHighLow = 0.0f;
  float mSplitHighBand = 0.0f;
  // Band followers, low, mid, high: the higher bands rise and fall faster.
  float mRise[3] = {0.0033333334f, 0.010540926f, 0.12909944f};
  float mFall[3] = {0.000745356f, 0.0033333334f, 0.010540926f};
  float mBandEnergy[3] = {};
  float mBrightnessEstimate = 0.0f; // share of mid and high energy
};

} // namespace orvelle
