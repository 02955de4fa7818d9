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

private:
  static constexpr int kLanes = 4;
  // Samples whose mode weights are worked out together while the position moves.
  static constexpr int kWeightRows = 8;
  // The weights of the first run modes (the rest up to width 0) at each of frames positions.
  static void FillWeights(const float* positions, int frames, int run, int width, float (*rows)[kMaxModes]);
};

} // namespace orvelle
