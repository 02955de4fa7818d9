#pragma once
// The synthesis engine: takes notes and parameter values, cuts each render into 24-sample blocks
// and per block smooths the patch, takes at most one queued note, builds the excitation, computes
// the pitch and lets the resonator or string-synth section render it.
//
// Threads: the constructor and Init run on the UI thread while no audio runs; Render, NoteOn and
// NoteOff on the audio thread. The setters may run on either: each is a relaxed store into a
// single atomic field that the audio thread reads at its next block. Model and polyphony changes
// re-initialise sections, so they cross through the two mailboxes instead. Nothing here
// allocates, locks or throws after construction.
#include <atomic>
#include <cstdint>

#include "engine/EngineTypes.h"
#include "dsp/EngineRandom.h"
#include "engine/resonator/ResonatorSection.h"
#include "engine/stringsynth/StringSynthSection.h"

namespace orvelle {

class VoiceEngine {
public:
  VoiceEngine();
  VoiceEngine(const VoiceEngine&) = delete;
  VoiceEngine& operator=(const VoiceEngine&) = delete;

  // Resets for a sample rate. Keeps the parameter values, the polyphony and both mailboxes.
  void Init(float sampleRate);

  // Renders count frames; does nothing (and leaves the mailboxes alone) when left or right is
  // null. input may be null (zeros).
  void Render(const float* input, float* left, float* right, unsigned count);

  // Queues a note (dropped when 8 are waiting) and raises the envelopes. velocity 0.2..1.
  void NoteOn(int note, float velocity);
  // Releases the gate when note is the gate note.
  void NoteOff(int note);

  // Parameter setters; values are clamped to their ranges (NaN counts as the low end). Friction,
  // Impact Hardness or Structure Envelope at or below 0.0001 also ends that envelope, at the
  // audio thread's next block since the envelopes are its own state.
  void SetModel(int modelIndex);
  void SetPolyphony(int voices);
  void SetTranspose(float octaves);
  void SetPatchValue(int index, float value); // 0 structure, 1 brightness, 2 damping, 3 position
  void SetChord(int chord);
  void SetFm(float value);
  void SetLevel(float value);
  void SetFriction(float value);
  void SetImpactHardness(float value);
  void SetStructureEnvelope(float value);
  void SetExciterMode(int mode);
  void SetExciterTimbre(float value);
  void SetExciterParameter(float value);

  // What waits in the mailboxes (-1 when empty); for observers outside the audio thread.
  int PendingModel() const { return mModelMailbox.Peek(); }
  int PendingPolyphony() const { return mPolyphonyMailbox.Peek(); }

private:
  static constexpr float kEnvelopeFloor = 0.0001f; // amounts at or below this are off

  void TakeMailboxes();
  // One engine block, in stages: patch, note, excitation, performance, input, section, output.
  void RenderBlock(const float* input, float* left, float* right, int n);
  // Smooths the knobs and adds the structure and impact envelopes.
  void UpdatePatch(float hardness);
  // Adds this block's excitation (friction and impact, or a renderer) to the input block.
  void Excite(int mode, bool taken, bool internalExciter, float friction, float hardness, int n);
  // Pitch, strum, FM and chord for the section.
  void UpdatePerformance(int mode, bool taken, bool internalExciter, float friction);
  // Velocity scaling and non-finite input to silence.
  void ScaleInput(int n);
  void RenderExciter(int mode, bool taken, float* block, int n);
  void RenderFriction(float amount, float* block, int n);
  void RenderImpact(float hardness, float* block, int n);

  float mPitchCorrection = 0.0f; // semitones: 12 log2(48000 / sample rate)
  float mNote = 48.0f;
  std::atomic<float> mLevel{0.8f};
  float mVelocity = 1.0f;
  std::atomic<float> mFrictionAmount{0.0f};
  std::atomic<float> mImpactHardness{0.0f};
  std::atomic<float> mStructureEnvelopeAmount{0.0f};
  bool mGate = false;
  int mGateNote = 48;
  EngineRandom mRandom;
  float mFrictionNoise = 0.0f;
  float mFrictionSustain = 0.0f;
  float mFrictionAttack = 0.0f;
  float mImpactNoise = 0.0f;
  float mImpactLevel = 0.0f;
  float mStructureEnvelopeLevel = 0.0f;
  float mSmoothedPatch[4] = {0.5f, 0.5f, 0.5f, 0.5f};
  float mPatchSmoothing = 0.06f;
  NoteQueue mQueue;
  ResonatorSection mResonator;
  ResonatorPatch mPatch;
  std::atomic<float> mPatchTargets[4] = {0.5f, 0.5f, 0.5f, 0.5f};
  PerformanceInput mPerformance;
  float mInputBlock[kEngineBlockSize] = {};
  float mMainBlock[kEngineBlockSize] = {};
  float mAuxBlock[kEngineBlockSize] = {};
  float mScratch[kEngineBlockSize] = {};
  int16_t mSharedMemory[kSharedMemoryCells] = {};
  StringSynthSection mStringSynth;
  bool mStringSynthActive = false;
  std::atomic<int> mChord{0};
  std::atomic<float> mFm{0.0f};
  std::atomic<float> mTranspose{0.0f};
  std::atomic<bool> mInternalExciter{true};
  std::atomic<int> mExciterMode{0};
  ExciterState mExciter;
  std::atomic<float> mExciterTimbreSource{0.5f};
  std::atomic<float> mExciterParameterSource{0.5f};
  bool mPreviousGate = false;
  std::atomic<int> mPolyphony{1};
  PolyphonyMailbox mPolyphonyMailbox;
  ModelMailbox mModelMailbox;
};

} // namespace orvelle
