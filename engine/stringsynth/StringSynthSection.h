#pragma once
// Plays the string-synth models 6..11: up to four chord groups of band-limited oscillator voices
// (fundamental, octave and double octave), whose waveform mix (the registration) follows
// Brightness and whose chord is voiced for the group count. Each strum starts the next group's
// attack-decay envelope while the others keep decaying; one effect colours the sum and a soft
// limiter ends the chain.
//
// Threads: Init runs on the UI thread before audio starts, or on the audio thread on a model
// change; everything else runs on the audio thread. No allocation, no lock.
#include <cstdint>

#include "effects/reverb/CloudyReverb.h"
#include "engine/EngineTypes.h"
#include "dsp/NoteSmoother.h"
#include "dsp/SoftLimiter.h"
#include "engine/stringsynth/FormantFilter.h"
#include "engine/stringsynth/PolyBlepOscillator.h"
#include "engine/stringsynth/StringSynthChorus.h"
#include "engine/stringsynth/StringSynthEnsemble.h"
#include "engine/stringsynth/StringSynthGroup.h"

namespace orvelle {

// The section's effect, model - 6. The family (value modulo 3) is formant, chorus/ensemble or
// reverb.
enum EStringSynthFx : int {
  kFxFormant = 0,
  kFxChorus,
  kFxReverb,
  kFxFormant2,
  kFxEnsemble,
  kFxReverb2,
  kNumStringSynthFx
};

// Fundamental, octave and double octave.
struct StringSynthVoice {
  PolyBlepOscillator mOscillators[3];
};

class StringSynthSection {
public:
  static constexpr int kMaxGroups = 4;
  static constexpr int kVoiceCount = 12;

  // Silent restart on the engine's shared memory (the reverb binds and clears it all): one group,
  // the Ensemble effect. The groups' chords are kept.
  void Init(int16_t* sharedMemory);

  // Chord groups played, 1..4 (the engine gives 1, 2 or 4). Added groups start just above group
  // 0's note; an active group beyond the new count hands over to group 0.
  void SetPolyphony(int count);

  // The effect, 0..5 (clamped). A change to an effect that lays out the shared memory
  // differently clears the memory at the next Process.
  void SetFx(int fx);

  // Renders n (1..24) samples into main and aux (written, not added); the input is heard dry in
  // both outputs.
  void Process(const PerformanceInput& performance, const ResonatorPatch& patch, const float* in, float* main,
               float* aux, int n);

private:
  void TakeNote(const PerformanceInput& performance, bool* started);
  void UpdateEnvelopes(float damping, const bool* started, float* gains);
  void RenderGroups(const PerformanceInput& performance, float brightness, const float* gains, float* main,
                    float* aux, int n);
  void ApplyEffect(float p, float* main, float* aux, int n); // p: position, 0..1

  StringSynthVoice mVoices[kVoiceCount];
  StringSynthGroup mGroups[kMaxGroups];
  FormantFilter mFormant;
  StringSynthEnsemble mEnsemble;
  CloudyReverb mReverb;
  StringSynthChorus mChorus;
  SoftLimiter mLimiter;
  int mActiveGroup = 0;
  int mGroupCount = 1;
  int mAcquisitionCounter = 0; // blocks until the active group takes the played note
  int mFx = kFxEnsemble;
  bool mClearRequest = false;  // clear the shared memory before the next effect runs
  NoteSmoother mSmoother;
  // A released group keeps the note it is sounding: the smoother's delayed note only when that
  // history reaches back no further than the group's own strum, and the note its strum brought
  // when it is let go before it took it.
  unsigned mHistorySinceStrum = 0;
  bool mActiveTookNote = true;
  float mStrumNote = 0.0f;
  int mStrumChord = 0;
};

} // namespace orvelle
