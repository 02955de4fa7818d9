#pragma once
// Plays the models 0..5: up to four voices, each with the resonators of every model, an
// excitation filter, a DC blocker and a pluck exciter. Each strum moves to the next voice; the
// active voice follows the smoothed note and takes the block's excitation, the others ring on.
// The voices are mixed to a stereo pair, model 5 adds the Cloudy reverb, and a soft limiter ends
// the chain.
//
// Threads: Init runs on the UI thread before audio starts, or on the audio thread on a model
// change; everything else runs on the audio thread. No allocation, no lock.
#include <array>
#include <cstdint>

#include "effects/reverb/CloudyReverb.h"
#include "engine/EngineTypes.h"
#include "dsp/DcBlocker.h"
#include "dsp/IirCosineOscillator.h"
#include "dsp/NoteSmoother.h"
#include "dsp/SoftLimiter.h"
#include "dsp/StateVariableFilter.h"
#include "engine/fm/FmVoice.h"
#include "engine/modal/ModalResonator.h"
#include "engine/strings/PluckExciter.h"
#include "engine/strings/StringModel.h"

namespace orvelle {

// Output gain into the limiter per model (Modal .. String + Reverb).
inline constexpr std::array<float, 6> kLimiterGainByModel = {1.4f, 1.0f, 1.4f, 0.7f, 1.0f, 1.4f};

class ResonatorSection {
public:
  static constexpr int kMaxVoices = 4;
  static constexpr int kStringCount = 8;

  // Initial state on the engine's shared memory (the reverb binds and clears it): Modal, one
  // voice, set-up pending.
  void Init(int16_t* sharedMemory);

  // Voices played, 1..4; restarts the model's resonators at the next block.
  void SetPolyphony(int voices);

  // The model played, 0..5 (clamped); its set-up runs at the next block.
  void SelectModel(int model);

  // Renders n (1..24) samples into main and aux (written, not added).
  void Process(const PerformanceInput& performance, const ResonatorPatch& patch, const float* in, float* main,
               float* aux, int n);

private:
  void ConfigureModel();
  void TakeNote(const PerformanceInput& performance);
  // The modal voices' excitations: the block's input for the active voice (plus a strike when
  // it is struck), silence for the others, each through its excitation filter.
  void ExciteModalVoices(const PerformanceInput& performance, const float* in, float activeCutoff, int n);
  // Every modal voice, side by side, into its own main and aux blocks.
  void RenderModalVoices(const PerformanceInput& performance, const ResonatorPatch& patch, const float* in,
                         const float* frequencies, float activeCutoff, int n);
  void RenderFmVoice(int voice, const PerformanceInput& performance, const ResonatorPatch& patch, float frequency,
                     int n);
  // The string models' voice: writes the voice main and aux blocks.
  void RenderStringVoice(int voice, const PerformanceInput& performance, const ResonatorPatch& patch, float frequency,
                         float cutoff, int n);
  void ApplyReverb(const ResonatorPatch& patch, float* main, float* aux, int n);

  bool mDirty = true;
  int mModel = kModelModal;
  int mActiveVoice = 0;
  int mPolyphony = 1;
  ModalResonator mModal[kMaxVoices];
  StringModel mStrings[kStringCount];
  IirCosineOscillator mStringOscillators[kStringCount];
  FmVoice mFm[kMaxVoices];
  StateVariableFilter mExcitationFilters[kMaxVoices];
  DcBlocker mDcBlockers[kMaxVoices];
  PluckExciter mPlucks[kMaxVoices];
  float mVoiceNotes[kMaxVoices] = {};
  NoteSmoother mSmoother;
  // Lagged notes the smoother has written since the last strum: its delayed note belongs to the
  // active voice only once it reaches back no further than that strum.
  unsigned mHistorySinceStrum = 0;
  float mExcitation[kEngineBlockSize] = {};
  float mModalExcitation[kMaxVoices][kEngineBlockSize] = {};
  float mModalMain[kMaxVoices][kEngineBlockSize] = {};
  float mModalAux[kMaxVoices][kEngineBlockSize] = {};
  float mSympatheticFeed[kEngineBlockSize] = {}; // first string's output driving the others
  float mPluckBlock[kEngineBlockSize] = {};
  float mVoiceMain[kEngineBlockSize] = {};
  float mVoiceAux[kEngineBlockSize] = {};
  CloudyReverb mReverb;
  SoftLimiter mLimiter;
};

} // namespace orvelle
