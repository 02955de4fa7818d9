#include "engine/stringsynth/StringSynthSection.h"

#include <algorithm>

#include "dsp/SemitonesToRatio.h"
#include "engine/stringsynth/StringSynthTables.h"

namespace orvelle {

namespace {

constexpr float kControlRate = 2000.0f;  // blocks per second at the design rate
constexpr int kAcquisitionBlocks = 3;    // a started group keeps its old note for this many blocks
constexpr unsigned kHistoryBlocks = 16;  // length of the smoother's history
constexpr float kGroupGain = 0.25f;
constexpr float kOuterVoiceAmplitude = 0.7f; // voices below the root or above 17 semitones

// NaN counts as 0, so no outside value reaches a table index.
float ClampUnit(float x) {
  if (!(x >= 0.0f)) {
    return 0.0f;
  }
  return x > 1.0f ? 1.0f : x;
}

// How an effect uses the shared memory. The chorus and the ensemble lay their lines out
// differently, so a change between them clears the memory like a change of family does: the new
// effect never plays the other's leftovers.
enum class EMemoryUse { kNone, kChorusLine, kEnsembleLine, kReverb };

EMemoryUse MemoryUse(int fx) {
  switch (fx) {
  case kFxChorus: return EMemoryUse::kChorusLine;
  case kFxEnsemble: return EMemoryUse::kEnsembleLine;
  case kFxReverb:
  case kFxReverb2: return EMemoryUse::kReverb;
  default: return EMemoryUse::kNone;
  }
}

} // namespace

void StringSynthSection::Init(int16_t* sharedMemory) {
  mGroupCount = 1;
  mActiveGroup = 0;
  mAcquisitionCounter = 0;
  mFx = kFxEnsemble;
  for (StringSynthVoice& voice : mVoices) {
    std::fill(std::begin(voice.mOscillators), std::end(voice.mOscillators), PolyBlepOscillator{});
  }
  for (StringSynthGroup& group : mGroups) {
    const int chord = group.mChord;
    group = StringSynthGroup{};
    group.mChord = chord;
  }
  mFormant.Init();
  mLimiter.mPeak = 0.5f;
  mReverb.Init(sharedMemory);
  mChorus.Init(sharedMemory);
  mEnsemble.Init(sharedMemory);
  mClearRequest = false; // the reverb has just cleared all of it
  // 2000 blocks per second; fast 1 ms, slow 5 ms, settle 50 ms, delay 4 ms (8 blocks).
  mSmoother.Init(kControlRate, 0.001f, 0.005f, 0.05f, 0.004f);
  mHistorySinceStrum = 0;
  mActiveTookNote = true;
  mStrumNote = 0.0f;
  mStrumChord = 0;
}

void StringSynthSection::SetPolyphony(int count) {
  const int old = mGroupCount;
  mGroupCount = std::clamp(count, 1, kMaxGroups);
  for (int i = old; i < mGroupCount; ++i) {
    mGroups[i].mNote = mGroups[0].mNote + 0.01f * static_cast<float>(i);
  }
  if (mActiveGroup >= mGroupCount) {
    mActiveGroup = 0;
  }
}

void StringSynthSection::SetFx(int fx) {
  const int next = std::clamp(fx, 0, kNumStringSynthFx - 1);
  if (MemoryUse(next) != MemoryUse(mFx)) {
    mClearRequest = true;
  }
  mFx = next;
}

void StringSynthSection::TakeNote(const PerformanceInput& performance, bool* started) {
  const unsigned historyIndex = mSmoother.mHistoryIndex;
  const float smoothed = mSmoother.Process(performance.mNote, performance.mStrum);
  const int chord = std::clamp(performance.mChord, 0, kChordCount - 1);
  if (performance.mStrum) {
    // The group let go keeps the note it is sounding. In a chord strummed block after block the
    // smoother's history still holds the notes from before the chord, and a group let go before
    // it took its note would otherwise never play it.
    StringSynthGroup& released = mGroups[mActiveGroup];
    if (!mActiveTookNote) {
      released.mNote = mStrumNote;
      released.mChord = mStrumChord;
    } else if (mHistorySinceStrum >= mSmoother.mDelay) {
      released.mNote = mSmoother.DelayedNote();
    }
    mStrumNote = smoothed;
    mStrumChord = chord;
    mActiveTookNote = false;
    mHistorySinceStrum = 0;
    mAcquisitionCounter = kAcquisitionBlocks;
    mActiveGroup = (mActiveGroup + 1) % mGroupCount;
    started[mActiveGroup] = true;
  } else if (mSmoother.mHistoryIndex != historyIndex && mHistorySinceStrum < kHistoryBlocks) {
    ++mHistorySinceStrum;
  }

  if (mAcquisitionCounter > 0) {
    --mAcquisitionCounter;
  } else {
    mGroups[mActiveGroup].mNote = smoothed;
    mGroups[mActiveGroup].mChord = chord;
    mActiveTookNote = true;
  }
}

void StringSynthSection::UpdateEnvelopes(float damping, const bool* started, float* gains) {
  // Attack 5 ms up to damping 0.5, then up to 1.28 s; decay 0.18 s to 23.04 s; from 0.98 on a
  // floor rises toward a steady tone.
  const float attackSeconds = 0.005f * SemitonesToRatio(96.0f * std::max(0.0f, 2.0f * damping - 1.0f));
  const float decaySeconds = 0.18f * SemitonesToRatio(84.0f * damping);
  const float attackRate = 1.0f / (attackSeconds * kControlRate);
  const float decayRate = 1.0f / (decaySeconds * kControlRate);
  const float sustain = damping < 0.98f ? 0.0f : std::min(1.0f, (damping - 0.98f) * 55.0f);
  for (int g = 0; g < kMaxGroups; ++g) {
    const float value = mGroups[g].Advance(started[g], attackRate, decayRate);
    gains[g] = value + (1.0f - value) * sustain;
  }
}

void StringSynthSection::RenderGroups(const PerformanceInput& performance, float brightness, const float* gains,
                                      float* main, float* aux, int n) {
  // The registration: two neighbouring rows blended by brightness.
  const float registration = ClampUnit(brightness) * 9.999f;
  const int row = std::min(static_cast<int>(registration), kRegistrationCount - 2);
  const float blend = registration - static_cast<float>(row);
  float mix[kRegistrationWeights];
  float total = 0.0f;
  for (int k = 0; k < kRegistrationWeights; ++k) {
    const float from = kStringSynthRegistrations[row][k];
    mix[k] = from + (kStringSynthRegistrations[row + 1][k] - from) * blend;
    total += mix[k];
  }

  const int voices = std::min(kVoiceCount / mGroupCount, kMaxGroupVoices);
  const float pitchOffset = performance.mTonic + performance.mFm - 69.0f;
  for (int g = 0; g < mGroupCount; ++g) {
    const StringSynthGroup& group = mGroups[g];
    const float scale = gains[g] * kGroupGain / total; // a voice's weights sum to the group gain / 4
    const auto& offsets = kStringSynthChords[mGroupCount - 1][group.mChord];
    for (int i = 0; i < voices; ++i) {
      const float offset = offsets[i];
      const float amplitude = (offset >= 0.0f && offset <= 17.0f) ? 1.0f : kOuterVoiceAmplitude;
      float w[kRegistrationWeights];
      for (int k = 0; k < kRegistrationWeights; ++k) {
        w[k] = mix[k] * scale * amplitude;
      }
      // With several groups the first two (lowest) voices of each have no double octave; its
      // share moves to the octave.
      const bool doubleOctave = mGroupCount < 2 || i >= 2;
      if (!doubleOctave) {
        w[2] += w[4];
        w[3] += w[5];
      }
      const float f0 = SemitonesToRatio(group.mNote + offset + pitchOffset) * kA4CyclesPerSample;
      PolyBlepOscillator* oscillators = mVoices[g * voices + i].mOscillators;
      float* out = ((g + i) & 1) != 0 ? main : aux;
      oscillators[0].Render(f0, w[0], w[1], out, n);
      oscillators[1].RenderOvertone(2.0f * f0, w[2], w[3], out, n);
      if (doubleOctave) {
        oscillators[2].RenderOvertone(4.0f * f0, w[4], w[5], out, n);
      }
    }
  }
}

void StringSynthSection::ApplyEffect(float p, float* main, float* aux, int n) {
  switch (mFx) {
  case kFxFormant: mFormant.Process(p, 1.0f, 25.0f, main, aux, n); break;
  case kFxFormant2: mFormant.Process(p, 1.1f, 10.0f, main, aux, n); break;
  case kFxChorus:
    mChorus.SetAmount(p);
    mChorus.SetDepth((0.5f * p + 0.15f) * 384.0f);
    mChorus.Process(main, aux, n);
    break;
  case kFxEnsemble:
    mEnsemble.SetAmount((2.0f - p) * p);
    mEnsemble.SetDepth((0.8f * p * p + 0.2f) * 128.0f);
    mEnsemble.Process(main, aux, n);
    break;
  case kFxReverb:
  case kFxReverb2: {
    const bool first = mFx == kFxReverb;
    mReverb.SetDiffusion(0.625f);
    mReverb.SetAmount(0.5f * p);
    mReverb.SetInputGain(0.2f);
    mReverb.SetReverbTime(first ? 0.49f * p + 0.5f : 0.6f * p + 0.3f);
    mReverb.SetLowPass(first ? 0.3f : 0.6f);
    mReverb.Process(main, aux, n);
    break;
  }
  }
}

void StringSynthSection::Process(const PerformanceInput& performance, const ResonatorPatch& patch, const float* in,
                                 float* main, float* aux, int n) {
  if (n <= 0) {
    return;
  }
  bool started[kMaxGroups] = {};
  TakeNote(performance, started);
  float gains[kMaxGroups];
  UpdateEnvelopes(patch.mDamping, started, gains);

  std::copy(in, in + n, main);
  std::copy(in, in + n, aux);
  RenderGroups(performance, patch.mBrightness, gains, main, aux, n);

  if (mClearRequest) {
    mReverb.Memory().ZeroCells(); // all of the shared memory, the chorus and ensemble lines too
    mClearRequest = false;
  }
  ApplyEffect(ClampUnit(patch.mPosition), main, aux, n);

  for (int i = 0; i < n; ++i) {
    aux[i] = -aux[i];
  }
  mLimiter.Process(main, aux, n, 1.0f);
}

} // namespace orvelle
