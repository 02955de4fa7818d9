#pragma once
// The resonator of the Modal model: up to 64 band-pass modes on a stretched harmonic series of
// the voice's frequency. Damping sets the decay, structure the stretch, brightness the damping
// of the upper modes, and position weights the modes by a cosine series; even modes sound on
// main, odd modes on aux. The section writes the fields every block and calls Process on the
// audio thread; no allocation. Frequencies are in cycles per sample at the 48 kHz design rate.
#include "dsp/StateVariableFilter.h"

namespace orvelle {

struct ModalResonator {
  static constexpr int kMaxModes = 64;

  float mFrequency = 0.0f;        // fundamental, cycles per sample
  float mStructure = 0.0f;        // 0..0.9995, partial stretch
  float mBrightness = 0.0f;       // 0..1, the section writes the patch brightness squared
  float mPosition = 0.0f;         // 0..0.9995, excitation and pickup position
  float mPreviousPosition = 0.0f; // where this block's position ramp starts
  float mDamping = 0.0f;          // 0..0.9995, decay time control
  int mResolution = 0;            // modes computed, at most 64
  StateVariableFilter mModes[kMaxModes];

  // Recomputes the coefficients of the first min(resolution, 64) modes and returns how many lie
  // below 0.49 cycles per sample. Fields outside their ranges (or NaN) are clamped into them
  // before any table lookup.
  int ComputeFilters();

  // Renders n samples of the excitation in, writing (not adding) main and aux.
  void Process(const float* in, float* main, float* aux, int n);

  // Resonators rendered side by side, at most this many.
  static constexpr int kMaxSideBySide = 4;
  // Renders n samples of count resonators, each from its own excitation into its own main and
  // aux: the same as each one's Process, but the resonators' steps overlap instead of each
  // sample of one waiting on the one before.
  static void ProcessSideBySide(ModalResonator* resonators, int count, const float* const* in, float* const* main,
                                float* const* aux, int n);

private:
  static constexpr int kLanes = 4;
  // Samples whose mode weights are worked out together while the position moves.
  static constexpr int kWeightRows = 8;
  // One resonator's block: its modes copied into lane-friendly arrays, padded to a multiple of
  // four lanes, and the weights of the samples being rendered.
  struct Lanes {
    alignas(16) float mG[kMaxModes];
    alignas(16) float mR[kMaxModes];
    alignas(16) float mH[kMaxModes];
    alignas(16) float mS1[kMaxModes];
    alignas(16) float mS2[kMaxModes];
    alignas(16) float mWeights[kWeightRows][kMaxModes];
    int mRun = 0;   // modes rendered
    int mWidth = 0; // lanes, a multiple of four
    float mPosition = 0.0f;
    float mStep = 0.0f; // position change per sample
  };

  // Starts a block of n samples: coefficients, lanes, and the weights of a held position.
  void BeginBlock(Lanes& lanes, int n);
  // The weights of the next frames samples, while the position moves.
  void FillMovingWeights(Lanes& lanes, int frames);
  // One sample of every mode; the weighted sums of the even and odd modes.
  static void Step(Lanes& lanes, float in, const float* weights, float& main, float& aux);
  void EndBlock(const Lanes& lanes);
  // The weights of the first run modes (the rest up to width 0) at each of frames positions.
  static void FillWeights(const float* positions, int frames, int run, int width, float (*rows)[kMaxModes]);
};

} // namespace orvelle
