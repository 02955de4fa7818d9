/*
 * Turns host buffers into 24-sample engine blocks and runs one of two synthesis sections over
 * them. The setters run off the audio thread: they clamp values into atomics, and they post model
 * and polyphony changes to mailboxes that Render takes once per call. For each block the code
 * glides the patch toward its targets and pops at most one queued note. It then adds excitation to
 * the input: friction and impact noise in Classic mode, or a renderer and a state-variable
 * low-pass in the others. Next it builds the performance, scales the input by velocity and runs
 * either the resonator or the string-synth section. Both sections are bound to the same shared
 * memory.
 */
#include "engine/VoiceEngine.h"

#include <algorithm>
#include <cmath>

#include "dsp/EngineTables.h"
#include "dsp/StateVariableFilter.h"
#include "engine/exciters/ExciterRenderers.h"

namespace orvelle {

namespace {

// Each parameter atomic stands alone, so relaxed order is enough; the changes that restart
// sections go through the mailboxes, which use acquire and release.
constexpr auto kRelaxed = std::memory_order_relaxed;

// Clamp that sends NaN to the low end, so no outside value reaches a table index or the output.
float ClampFinite(float v, float lo, float hi) {
  // Written this way so that the test fails for NaN. For example, -inf and NaN both give lo, and
  // +inf gives hi.
  if (!(v >= lo)) {
    return lo;
  }
  return v > hi ? hi : v;
}

constexpr float kPatchMax = 0.9995f;
constexpr float kLowestPitch = -59.0f;
constexpr float kHighestPitch = 197.0f;
constexpr float kExciterGain = 48.0f;
constexpr int kLastChord = 10;

// Impact and structure envelopes: the level a note starts them at (from its velocity) and how
// they move the patch. The structure envelope falls per block, faster once the gate is off.
constexpr float kImpactLevelPerHardness = 0.45f;
constexpr float kImpactLevelBase = 0.55f;
constexpr float kImpactLevelFloor = 0.25f;
constexpr float kStructureEnvelopePerVelocity = 0.75f;
constexpr float kStructureEnvelopeFloor = 0.25f;
constexpr float kStructureEnvelopeDepthPerHardness = 0.2f;
constexpr float kStructureEnvelopeDepth = 0.18f;
constexpr float kImpactToBrightness = 0.24f;
constexpr float kImpactToDamping = 0.05f;
constexpr float kStructureEnvelopeHeldDecay = 0.988f;
constexpr float kStructureEnvelopeReleasedDecay = 0.98f;

// Friction still sounds while its attack is above this after the gate fell.
constexpr float kFrictionAttackFloor = 0.0005f;
// The FM knob spans this many semitones, centred on 0.
constexpr float kFmSpanSemitones = 96.0f;
// Velocities at or above this leave the input unscaled.
constexpr float kFullVelocity = 0.999f;
// Exciter timbre maps 0..1 to this part of the filter table (76..256 of 256 steps).
constexpr float kExciterTimbreSpan = 0.7f;
constexpr float kExciterTimbreBase = 0.3f;
constexpr float kSvfTableSteps = 256.0f;

// Friction: noise coloured by a one-pole (brighter with Brightness), shaped by an attack burst
// (per note) and a sustain that follows the gate; rates and weights per sample.
constexpr float kFrictionColourPerBrightness = 0.22f;
constexpr float kFrictionColourMin = 0.05f;
constexpr float kFrictionColourMax = 0.36f;
constexpr float kFrictionSustainRiseRate = 0.0075f;
constexpr float kFrictionSustainFallRate = 0.0025f;
constexpr float kFrictionAttackHeldDecay = 0.0105f;
constexpr float kFrictionAttackReleasedDecay = 0.018f;
constexpr float kFrictionAttackWeightPerPosition = 0.06f;
constexpr float kFrictionAttackWeight = 0.16f;
constexpr float kFrictionSustainWeightPerBrightness = 0.14f;
constexpr float kFrictionSustainWeight = 0.09f;

// Impact: a decaying noise burst split into a low band (one-pole) and the rest; harder hits
// are darker in the low band, louder, brighter and shorter.
constexpr float kImpactColourMax = 0.12f;
constexpr float kImpactColourPerHardness = 0.085f;
constexpr float kImpactColourMin = 0.018f;
constexpr float kImpactGainPerHardness = 0.16f;
constexpr float kImpactGain = 0.012f;
constexpr float kImpactHighWeightPerHardness = 1.9f;
constexpr float kImpactHighWeight = 0.3f;
constexpr float kImpactLowWeight = 0.75f;
constexpr float kImpactLowWeightPerHardness = 0.65f;
constexpr float kImpactDecay = 0.9925f;
constexpr float kImpactDecayPerHardness = 0.0015f;

// The engine and its sections play 1, 2 or 4 voices.
int VoiceCount(int voices) {
  // Any other count falls to 1. For example, 3, 0 or -1 give 1, and 7 gives 4.
  if (voices >= 4) {
    return 4;
  }
  return voices == 2 ? 2 : 1;
}

} // namespace

VoiceEngine::VoiceEngine() = default;

void VoiceEngine::Init(float sampleRate) {
  // Keeps the log and the division defined for a zero or negative rate. For example, 96 kHz gives
  // a correction of -12 semitones, and 44.1 kHz gives about +1.47.
  const float rate = std::max(1.0f, sampleRate);
  mPitchCorrection = 12.0f * std::log2(kEngineDesignRate / rate);
  std::fill(std::begin(mSharedMemory), std::end(mSharedMemory), int16_t{0});

  // Eight milliseconds at the block rate.
  mPatchSmoothing = 1.0f - std::exp(-static_cast<float>(kEngineBlockSize) / std::max(1.0f, rate * 0.008f));
  float* patch[4] = {&mPatch.mStructure, &mPatch.mBrightness, &mPatch.mDamping, &mPatch.mPosition};
  for (int i = 0; i < 4; ++i) {
    // Starts the smoothed values at their targets, so the first blocks do not glide up from zero.
    mSmoothedPatch[i] = mPatchTargets[i].load(kRelaxed);
    *patch[i] = mSmoothedPatch[i];
  }

  mResonator.Init(mSharedMemory);
  mResonator.SetPolyphony(1);
  mResonator.SelectModel(kModelModal);
  mStringSynth.Init(mSharedMemory);
  mStringSynth.SetPolyphony(1);
  // The string synth waits on the Ensemble effect (index 4). The resonator plays first, because
  // mStringSynthActive is cleared below.
  mStringSynth.SetFx(kModelStrSynEnsemble - kFirstStringSynthModel);

  mQueue.Clear();
  mGate = false;
  mGateNote = static_cast<int>(mNote);
  mFrictionNoise = mFrictionSustain = mFrictionAttack = 0.0f;
  mImpactNoise = mImpactLevel = 0.0f;
  mStructureEnvelopeLevel = 0.0f;
  mRandom.Reset();

  mStringSynthActive = false;
  mExciterMode.store(0, kRelaxed);
  mPreviousGate = false;
  mExciter = ExciterState{};
}

void VoiceEngine::NoteOn(int note, float velocity) {
  // A full queue drops the note, but the pitch, velocity and gate still follow this note at once.
  mQueue.Push(static_cast<float>(note), velocity);
  mNote = static_cast<float>(note);
  mVelocity = velocity;
  mGateNote = note;
  mGate = true;
  if (mInternalExciter.load(kRelaxed) && mFrictionAmount.load(kRelaxed) > kEnvelopeFloor) {
    // Taking the maximum means a new note never lowers a burst that is still ringing.
    mFrictionAttack = std::max(velocity, mFrictionAttack);
  }
  const float hardness = mImpactHardness.load(kRelaxed);
  if (hardness > kEnvelopeFloor) {
    // For example, hardness 1 and velocity 1 start the level at 1.25; hardness 0.5 and velocity
    // 0.5 start it at 0.6375.
    mImpactLevel = std::max((kImpactLevelPerHardness * hardness + kImpactLevelBase) * velocity + kImpactLevelFloor, mImpactLevel);
  }
  if (mStructureEnvelopeAmount.load(kRelaxed) > kEnvelopeFloor) {
    // Velocity 1 gives 1.0 and velocity 0.2 gives 0.4.
    mStructureEnvelopeLevel = std::max(kStructureEnvelopePerVelocity * velocity + kStructureEnvelopeFloor, mStructureEnvelopeLevel);
  }
}

void VoiceEngine::NoteOff(int note) {
  // Only the last note struck closes the gate; releasing an earlier held note changes nothing.
  if (note != mGateNote) {
    return;
  }
  // Friction stops at once instead of falling at its release rate.
  mFrictionSustain = 0.0f;
  mFrictionAttack = 0.0f;
  mGate = false;
}

void VoiceEngine::SetModel(int modelIndex) {
  const int row = std::clamp(modelIndex, 0, kNumSynthModels - 1);
  // The audio thread applies this in its next Render. A second post before then replaces the
  // first.
  mModelMailbox.Post(std::clamp(kModelTable[row].id, 0, kNumSynthModels - 1));
}

void VoiceEngine::SetPolyphony(int voices) {
  const int count = VoiceCount(voices);
  // Stored twice: the atomic lets a later model change use the current count, and the mailbox
  // applies the count now to the active section.
  mPolyphony.store(count, kRelaxed);
  mPolyphonyMailbox.Post(count);
}

void VoiceEngine::SetTranspose(float octaves) { mTranspose.store(octaves * 12.0f, kRelaxed); }

void VoiceEngine::SetPatchValue(int index, float value) {
  if (index < 0 || index > 3) {
    return;
  }
  // Index order is structure, brightness, damping, position, matching the patch pointers in Init.
  mPatchTargets[index].store(ClampFinite(value, 0.0f, kPatchMax), kRelaxed);
}

void VoiceEngine::SetChord(int chord) { mChord.store(std::clamp(chord, 0, kLastChord), kRelaxed); }

void VoiceEngine::SetFm(float value) { mFm.store(ClampFinite(value, 0.0f, 1.0f), kRelaxed); }

void VoiceEngine::SetLevel(float value) { mLevel.store(ClampFinite(value, 0.0f, 1.0f), kRelaxed); }

void VoiceEngine::SetFriction(float value) { mFrictionAmount.store(ClampFinite(value, 0.0f, 1.0f), kRelaxed); }

void VoiceEngine::SetImpactHardness(float value) { mImpactHardness.store(ClampFinite(value, 0.0f, 1.0f), kRelaxed); }

void VoiceEngine::SetStructureEnvelope(float value) {
  mStructureEnvelopeAmount.store(ClampFinite(value, 0.0f, 1.0f), kRelaxed);
}

void VoiceEngine::SetExciterMode(int mode) {
  // External and any value out of range store Classic. External also clears the internal flag, so
  // only friction is switched off; impact noise still plays when hardness is up.
  mExciterMode.store(mode >= 0 && mode <= kExciterNoise ? mode : 0, kRelaxed);
  mInternalExciter.store(mode != kExciterExternal, kRelaxed);
}

void VoiceEngine::SetExciterTimbre(float value) {
  mExciterTimbreSource.store(ClampFinite(value, 0.0f, 1.0f), kRelaxed);
}

void VoiceEngine::SetExciterParameter(float value) {
  mExciterParameterSource.store(ClampFinite(value, 0.0f, 1.0f), kRelaxed);
}

void VoiceEngine::TakeMailboxes() {
  // Take empties the slot, so each posted model restarts the sections once.
  const int model = mModelMailbox.Take();
  if (model >= 0) {
    const int m = std::min(model, kNumSynthModels - 1);
    // Both sections restart on every model change, which also clears the shared memory.
    mResonator.Init(mSharedMemory);
    mStringSynth.Init(mSharedMemory);
    const int voices = mPolyphony.load(kRelaxed);
    // For example, StrSyn Reverb 2 (11) selects string-synth effect 5, and String (2) selects
    // resonator model 2.
    if (m < kFirstStringSynthModel) {
      mStringSynthActive = false;
      mResonator.SelectModel(m);
      mResonator.SetPolyphony(voices);
    } else {
      mStringSynthActive = true;
      mStringSynth.SetFx(m - kFirstStringSynthModel);
      mStringSynth.SetPolyphony(voices);
    }
  }
  // Taken after the model, so that a count posted alongside a model change reaches the section
  // that is now active.
  const int voices = mPolyphonyMailbox.Take();
  if (voices >= 0) {
    if (mStringSynthActive) {
      mStringSynth.SetPolyphony(VoiceCount(voices));
    } else {
      mResonator.SetPolyphony(VoiceCount(voices));
    }
  }
}

void VoiceEngine::Render(const float* input, float* left, float* right, unsigned count) {
  // With no output buffer nothing runs, and pending mailbox values wait for the next call.
  if (left == nullptr || right == nullptr) {
    return;
  }
  TakeMailboxes();
  for (unsigned offset = 0; offset < count; offset += kEngineBlockSize) {
    // A call of 100 samples runs blocks of 24, 24, 24, 24 and 4.
    const int n = static_cast<int>(std::min<unsigned>(kEngineBlockSize, count - offset));
    RenderBlock(input != nullptr ? input + offset : nullptr, left + offset, right + offset, n);
  }
}

void VoiceEngine::RenderBlock(const float* input, float* left, float* right, int n) {
  for (int j = 0; j < n; ++j) {
    // A null input makes the block pure excitation.
    mInputBlock[j] = input != nullptr ? input[j] : 0.0f;
  }
  std::fill(std::begin(mMainBlock), std::end(mMainBlock), 0.0f);
  std::fill(std::begin(mAuxBlock), std::end(mAuxBlock), 0.0f);

  const float hardness = mImpactHardness.load(kRelaxed);
  UpdatePatch(hardness);

  QueuedNote queued;
  // At most one note per block, so notes that arrive together strum 24 samples apart.
  const bool taken = mQueue.Pop(queued);
  if (taken) {
    mNote = queued.mNote;
    mVelocity = queued.mVelocity;
  }

  const int mode = mExciterMode.load(kRelaxed);
  const bool internalExciter = mInternalExciter.load(kRelaxed);
  const float friction = mFrictionAmount.load(kRelaxed);
  // The order matters. Excitation adds into the input before ScaleInput, so velocity scales the
  // host input and the exciter alike. Excite also records mPreviousGate for the next block's
  // gate-fell flag.
  Excite(mode, taken, internalExciter, friction, hardness, n);
  UpdatePerformance(mode, taken, internalExciter, friction);
  ScaleInput(n);

  if (mStringSynthActive) {
    mStringSynth.Process(mPerformance, mPatch, mInputBlock, mMainBlock, mAuxBlock, n);
  } else {
    mResonator.Process(mPerformance, mPatch, mInputBlock, mMainBlock, mAuxBlock, n);
  }

  const float level = mLevel.load(kRelaxed);
  for (int j = 0; j < n; ++j) {
    // A section that blows up gives silence, not NaN or inf, to the host.
    left[j] = std::isfinite(mMainBlock[j]) ? mMainBlock[j] * level : 0.0f;
    right[j] = std::isfinite(mAuxBlock[j]) ? mAuxBlock[j] * level : 0.0f;
  }
}

void VoiceEngine::UpdatePatch(float hardness) {
  const float structureAmount = mStructureEnvelopeAmount.load(kRelaxed);
  // The excitation step ends the friction and impact envelopes of amounts that are off.
  if (structureAmount <= kEnvelopeFloor) {
    // Zeroed so that turning the amount back on does not bring back an old level.
    mStructureEnvelopeLevel = 0.0f;
  }

  for (int i = 0; i < 4; ++i) {
    // One-pole glide per block toward each target.
    mSmoothedPatch[i] += (mPatchTargets[i].load(kRelaxed) - mSmoothedPatch[i]) * mPatchSmoothing;
  }
  const float impact = hardness * mImpactLevel;
  const float s = ClampFinite(mSmoothedPatch[0], 0.0f, kPatchMax);
  const float structureDepth = kStructureEnvelopeDepthPerHardness * hardness + kStructureEnvelopeDepth;
  // Pushes structure toward its maximum. For example, s 0.5, hardness 1, amount 1 and level 1 give
  // a depth of 0.38 and a structure of about 0.69.
  mPatch.mStructure =
      ClampFinite(s + (kPatchMax - s) * structureDepth * structureAmount * mStructureEnvelopeLevel, 0.0f, kPatchMax);
  // For example, hardness 1 and an impact level of 1.25 add 0.3 to brightness and 0.0625 to
  // damping.
  mPatch.mBrightness = ClampFinite(mSmoothedPatch[1] + kImpactToBrightness * impact, 0.0f, kPatchMax);
  mPatch.mDamping = ClampFinite(mSmoothedPatch[2] + kImpactToDamping * impact, 0.0f, kPatchMax);
  mPatch.mPosition = ClampFinite(mSmoothedPatch[3], 0.0f, kPatchMax);

  // The level halves in about 57 blocks while the gate is held, and in about 34 after release.
  mStructureEnvelopeLevel *= mGate ? kStructureEnvelopeHeldDecay : kStructureEnvelopeReleasedDecay;
}

void VoiceEngine::Excite(int mode, bool taken, bool internalExciter, float friction, float hardness, int n) {
  if (mode == kExciterClassic) {
    if (internalExciter && friction > kEnvelopeFloor) {
      RenderFriction(friction, mInputBlock, n);
    } else {
      mFrictionSustain = mFrictionAttack = 0.0f;
    }
    if (hardness > kEnvelopeFloor && mImpactLevel > kEnvelopeFloor) {
      RenderImpact(hardness, mInputBlock, n);
    } else {
      // Cleared, so that impact does not resume at an old level when hardness comes back.
      mImpactLevel = 0.0f;
    }
  } else {
    RenderExciter(mode, taken, mInputBlock, n);
  }
  mPreviousGate = mGate;
}

void VoiceEngine::UpdatePerformance(int mode, bool taken, bool internalExciter, float friction) {
  float pitch = mPitchCorrection + mNote + mTranspose.load(kRelaxed);
  if (!std::isfinite(pitch)) {
    pitch = 0.0f;
  }
  pitch = std::clamp(pitch, kLowestPitch, kHighestPitch);

  // Friction counts as active while the gate is held, while its attack burst is still above the
  // floor, or when a note arrived in this block. While it is active the section's own strike is
  // turned off.
  const bool frictionActive = mode == kExciterClassic && internalExciter && friction > kEnvelopeFloor &&
                              (mGate || mFrictionAttack > kFrictionAttackFloor || taken);
  mPerformance.mStrum = taken;
  mPerformance.mTonic = 0.0f;
  mPerformance.mNote = pitch;
  // The knob range 0..1 maps to -48..+48 semitones; 0.5 gives 0.
  mPerformance.mFm = mFm.load(kRelaxed) * kFmSpanSemitones - kFmSpanSemitones * 0.5f;
  mPerformance.mChord = std::clamp(mChord.load(kRelaxed), 0, kLastChord);
  mPerformance.mInternalExciter = internalExciter && mode == kExciterClassic && !frictionActive;
}

void VoiceEngine::ScaleInput(int n) {
  // Velocities from 0.999 up skip the multiply, because the input is already full scale.
  if (mVelocity < kFullVelocity) {
    for (int j = 0; j < n; ++j) {
      mInputBlock[j] *= mVelocity;
    }
  }
  for (int j = 0; j < n; ++j) {
    // Clears NaN and inf that come from the host or the exciters before the section sees them.
    if (!std::isfinite(mInputBlock[j])) {
      mInputBlock[j] = 0.0f;
    }
  }
}

void VoiceEngine::RenderExciter(int mode, bool taken, float* block, int n) {
  // Mode minus one indexes the renderer table: Mallet (1) uses entry 0 and Noise (5) uses entry 4.
  // Only modes 1..5 reach this point.
  mExciter.mModel = mode - 1;
  mExciter.mParameter = mExciterParameterSource.load(kRelaxed);
  mExciter.mTimbre = mExciterTimbreSource.load(kRelaxed) * kExciterTimbreSpan + kExciterTimbreBase;
  mExciter.mDamping = 0.0f;
  mExciter.mPrePulseScale = 0.0f;
  const uint8_t flags = static_cast<uint8_t>((taken ? kExciterTrigger : 0) |
                                             (!mGate && mPreviousGate ? kExciterGateFell : 0) |
                                             (mGate ? kExciterGateHeld : 0));
  kExciterRenderers[mode - 1](mExciter, flags, mScratch, n);

  // Truncates timbre 0.3..1 to a table step.
  const int i = static_cast<int>(mExciter.mTimbre * kSvfTableSteps); // 76..256
  mExciter.mG = kSvfCutoff[i];
  if (mode == kExciterNoise) {
    // Noise mode takes its resonance from the parameter and works out the gain from r and g; the
    // other modes use a fixed r of 2 and the table gain.
    mExciter.mR = kSvfDamping[static_cast<int>(mExciter.mParameter * kSvfTableSteps)];
    mExciter.mH = 1.0f / (1.0f + mExciter.mR * mExciter.mG + mExciter.mG * mExciter.mG);
  } else {
    mExciter.mR = 2.0f;
    mExciter.mH = kSvfGain[i];
  }
  // The filter states are copied in and back, so the low-pass runs on across blocks.
  StateVariableFilter filter{mExciter.mG, mExciter.mR, mExciter.mH, mExciter.mS1, mExciter.mS2};
  filter.ProcessLowPass(mScratch, mScratch, n);
  mExciter.mS1 = filter.mS1;
  mExciter.mS2 = filter.mS2;
  for (int j = 0; j < n; ++j) {
    block[j] += kExciterGain * mScratch[j];
  }
  // The renderers replace friction and impact in these modes.
  mFrictionSustain = mFrictionAttack = 0.0f;
  mImpactLevel = 0.0f;
}

void VoiceEngine::RenderFriction(float amount, float* block, int n) {
  const float colour = std::clamp(kFrictionColourPerBrightness * mPatch.mBrightness + kFrictionColourMin,
                                  kFrictionColourMin, kFrictionColourMax);
  // With the gate off, the sustain falls toward 0 by 0.25 % of the gap each sample.
  const float target = mGate ? amount : 0.0f;
  const float sustainRate = mGate ? kFrictionSustainRiseRate : kFrictionSustainFallRate;
  const float attackRate = mGate ? kFrictionAttackHeldDecay : kFrictionAttackReleasedDecay;
  const float attackWeight = kFrictionAttackWeightPerPosition * mPatch.mPosition + kFrictionAttackWeight;
  const float sustainWeight = kFrictionSustainWeightPerBrightness * mPatch.mBrightness + kFrictionSustainWeight;
  for (int j = 0; j < n; ++j) {
    // Friction and impact draw from one generator, friction first in each block.
    const float w = mRandom.Next();
    mFrictionSustain += (target - mFrictionSustain) * sustainRate;
    mFrictionAttack -= mFrictionAttack * attackRate;
    // The colour runs from 0.05 at brightness 0 to about 0.27 at full brightness.
    mFrictionNoise += (w - mFrictionNoise) * colour;
    block[j] += (attackWeight * mFrictionAttack + sustainWeight * mFrictionSustain) * mFrictionNoise;
  }
}

void VoiceEngine::RenderImpact(float hardness, float* block, int n) {
  // Harder hits darken the low band: hardness 0 gives 0.12 and hardness 1 gives 0.035.
  const float colour =
    std::clamp(kImpactColourMax - kImpactColourPerHardness * hardness, kImpactColourMin, kImpactColourMax);
  const float gain = kImpactGainPerHardness * hardness + kImpactGain;
  const float highWeight = kImpactHighWeightPerHardness * hardness + kImpactHighWeight;
  const float lowWeight = kImpactLowWeight - kImpactLowWeightPerHardness * hardness;
  const float decay = kImpactDecay - kImpactDecayPerHardness * hardness;
  for (int j = 0; j < n; ++j) {
    const float w = mRandom.Next();
    mImpactNoise += (w - mImpactNoise) * colour;
    // w minus its low-passed value is the part above the low band; each band has its own weight.
    block[j] += ((w - mImpactNoise) * highWeight + mImpactNoise * lowWeight) * mImpactLevel * gain;
    // Hardness 1 gives a decay of 0.991 per sample, so the level halves in about 77 samples.
    mImpactLevel *= decay;
  }
}

} // namespace orvelle
