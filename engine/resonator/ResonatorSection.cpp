/*
 * Renders one block of the resonator section per Process call. Init, SetPolyphony and SelectModel
 * only set mDirty, so their set-up happens in ConfigureModel at the start of the next block.
 * TakeNote then advances the note smoother, and each strum moves the active voice on. Every voice
 * gets a frequency and an excitation cutoff. Modal voices are excited and rendered together, side
 * by side, into their own blocks. FM and string voices are rendered one at a time into shared
 * voice blocks and mixed before the next voice overwrites them. The mix passes through ApplyReverb
 * for String + Reverb, then through the limiter with a per-model gain.
 */
#include "engine/resonator/ResonatorSection.h"

#include <algorithm>

#include "dsp/SemitonesToRatio.h"

namespace orvelle {

namespace {

constexpr StateVariableFilter kRestingFilter{0.03142751f, 0.01f, 0.9986998f, 0.0f, 0.0f};
constexpr float kDcBlockerPole = 0.99979168f;       // 1 - 10/48000
constexpr float kInactiveCutoff = 0.00020833334f;   // 10 Hz: a voice that is not active gets no excitation
constexpr float kStringOscillatorRates[ResonatorSection::kStringCount] = {0.5f,   0.4f, 0.35f,  0.23f,
                                                                         0.211f, 0.2f, 0.171f, 0.0f};

// ConfigureModel restarts the strings and plucks for these four models. Every model other than
// Modal and these gets its FM voices reset.
bool UsesStrings(int model) {
  return model == kModelSympathetic || model == kModelString || model == kModelSympQuant ||
         model == kModelStringReverb;
}

} // namespace

void ResonatorSection::Init(int16_t* sharedMemory) {
  mActiveVoice = 0;
  std::fill(std::begin(mVoiceNotes), std::end(mVoiceNotes), 0.0f);
  mDirty = true;
  mPolyphony = 1;
  mModel = kModelModal;
  for (int v = 0; v < kMaxVoices; ++v) {
    mExcitationFilters[v] = kRestingFilter;
    mPlucks[v].Reset();
    mDcBlockers[v] = DcBlocker{kDcBlockerPole, 0.0f, 0.0f};
  }
  mReverb.Init(sharedMemory);
  mLimiter.mPeak = 0.5f;
  // 2000 blocks per second; fast 1 ms, slow 10 ms, settle 50 ms, delay 4 ms (8 blocks).
  mSmoother.Init(2000.0f, 0.001f, 0.01f, 0.05f, 0.004f);
  // No lagged note has been written since a strum, so the first strum keeps the active voice's
  // current note.
  mHistorySinceStrum = 0;
}

void ResonatorSection::SetPolyphony(int voices) {
  const int old = mPolyphony;
  mPolyphony = std::clamp(voices, 1, kMaxVoices);
  // Only voices being added get a note, each 0.05 semitone per index above voice 0 (voice 3 starts
  // 0.15 above it). Kept or dropped voices keep their notes.
  for (int i = old; i < mPolyphony; ++i) {
    mVoiceNotes[i] = mVoiceNotes[0] + 0.05f * static_cast<float>(i);
  }
  mDirty = true;
}

void ResonatorSection::SelectModel(int model) {
  // Clamping keeps mModel a valid index into kLimiterGainByModel in Process.
  mModel = std::clamp(model, 0, static_cast<int>(kModelStringReverb));
  mDirty = true;
}

void ResonatorSection::ConfigureModel() {
  // Without this return, the ringing modes and strings would be reset on every block.
  if (!mDirty) {
    return;
  }
  if (mModel == kModelModal) {
    // Keep the total mode count about the same whatever the polyphony: 60, 28 or 12 per voice.
    const int resolution = std::min(64, ((64 / mPolyphony - 4) / 2) * 2);
    // Only the voices in use are reset; voices above the polyphony keep their old state.
    for (int v = 0; v < mPolyphony; ++v) {
      ModalResonator& modal = mModal[v];
      std::fill(std::begin(modal.mModes), std::end(modal.mModes), kRestingFilter);
      modal.mFrequency = 0.0045833332f;
      modal.mStructure = 0.25f;
      modal.mBrightness = 0.5f;
      modal.mPosition = 0.999f;
      modal.mPreviousPosition = 0.0f;
      modal.mDamping = 0.3f;
      modal.mResolution = resolution;
    }
  } else if (UsesStrings(mModel)) {
    // Only String and String + Reverb use the dispersive string process; the sympathetic models
    // use plain strings.
    const bool dispersion = mModel == kModelString || mModel == kModelStringReverb;
    // All eight strings restart whatever the polyphony, because the sympathetic models spread them
    // across the voices.
    for (int s = 0; s < kStringCount; ++s) {
      mStrings[s].Init(dispersion);
      mStringOscillators[s].Init(0.0005f * kStringOscillatorRates[s]);
    }
    for (int v = 0; v < mPolyphony; ++v) {
      mPlucks[v].Reset();
    }
  } else {
    for (int v = 0; v < mPolyphony; ++v) {
      mFm[v].Reset();
    }
  }
  // Lowering the polyphony can leave the active voice out of range. It returns to 0 before
  // TakeNote and the voice loops index with it.
  if (mActiveVoice >= mPolyphony) {
    mActiveVoice = 0;
  }
  mDirty = false;
}

void ResonatorSection::TakeNote(const PerformanceInput& performance) {
  // Read before Process, so a changed index afterwards shows that the smoother wrote a new lagged
  // note in this block.
  const unsigned historyIndex = mSmoother.mHistoryIndex;
  const float smoothed = mSmoother.Process(performance.mNote, performance.mStrum);
  if (performance.mStrum) {
    // The released voice goes back to the note it had settled on a few blocks before, but only
    // when that history is its own; in a chord strummed block after block the history still
    // holds the notes from before the chord, so the voice keeps the note it is sounding now.
    if (mHistorySinceStrum >= mSmoother.mDelay) {
      mVoiceNotes[mActiveVoice] = mSmoother.DelayedNote();
    }
    // Round robin: with three voices, strums move the active voice 0, 1, 2, 0.
    mActiveVoice = (mActiveVoice + 1) % mPolyphony;
    mHistorySinceStrum = 0;
  } else if (mSmoother.mHistoryIndex != historyIndex && mHistorySinceStrum < 16) {
    ++mHistorySinceStrum;
  }
  // After a strum this is the new voice. The other voices hold their last notes and keep ringing
  // at them.
  mVoiceNotes[mActiveVoice] = smoothed;
}

void ResonatorSection::Process(const PerformanceInput& performance, const ResonatorPatch& patch, const float* in,
                               float* main, float* aux, int n) {
  // Runs before TakeNote so that mActiveVoice is already within the new polyphony.
  ConfigureModel();
  TakeNote(performance);
  std::fill(main, main + n, 0.0f);
  std::fill(aux, aux + n, 0.0f);

  // Brightness 0.5 gives bb = 0.75; bb reaches 1 at brightness 1.
  const float bb = patch.mBrightness * (2.0f - patch.mBrightness);
  float frequencies[kMaxVoices] = {};
  float cutoffs[kMaxVoices] = {};
  for (int k = 0; k < mPolyphony; ++k) {
    // Semitones relative to MIDI note 69, turned into cycles per sample. For example, tonic + note
    // + FM = 81 gives twice kA4CyclesPerSample.
    const float f =
        SemitonesToRatio(performance.mTonic + mVoiceNotes[k] + performance.mFm - 69.0f) * kA4CyclesPerSample;
    float cutoff = kInactiveCutoff;
    if (k == mActiveVoice) {
      // With the internal exciter the cutoff follows the note (+-48 semitones by brightness);
      // without it, a fixed cutoff from 0.4 * 2^-9 up to 0.4 cycles per sample.
      cutoff = performance.mInternalExciter ? SemitonesToRatio((bb - 0.5f) * 96.0f) * f
                                            : SemitonesToRatio((bb - 1.0f) * 108.0f) * 0.4f;
    }
    // Keeps the excitation filter's cutoff below the Nyquist frequency of 0.5.
    cutoff = std::min(0.499f, cutoff);
    mExcitationFilters[k].SetCoefficientsFast(cutoff, performance.mInternalExciter ? 1.0f / 1.5f : 1.0f / 0.8f);
    frequencies[k] = f;
    cutoffs[k] = cutoff;
  }
  // All modal voices render here at once into mModalMain and mModalAux; the loop below only mixes
  // them.
  if (mModel == kModelModal) {
    RenderModalVoices(performance, patch, in, frequencies, cutoffs[mActiveVoice], n);
  }

  for (int k = 0; k < mPolyphony; ++k) {
    const float* voiceMain = mVoiceMain;
    const float* voiceAux = mVoiceAux;
    if (mModel == kModelModal) {
      voiceMain = mModalMain[k];
      voiceAux = mModalAux[k];
    } else {
      // mExcitation is shared by every non-modal voice, so it is refilled per voice and only the
      // active voice hears the input.
      if (k == mActiveVoice) {
        std::copy(in, in + n, mExcitation);
      } else {
        std::fill(mExcitation, mExcitation + n, 0.0f);
      }
      if (mModel == kModelFmVoice) {
        RenderFmVoice(k, performance, patch, frequencies[k], n);
      } else {
        RenderStringVoice(k, performance, patch, frequencies[k], cutoffs[k], n);
      }
    }

    if (mPolyphony == 1) {
      for (int j = 0; j < n; ++j) {
        main[j] += voiceMain[j];
        aux[j] += voiceAux[j];
      }
    } else {
      // Several voices: each voice's side signal, even voices left and odd voices right.
      float* out = (k % 2 == 0) ? main : aux;
      for (int j = 0; j < n; ++j) {
        // With two voices, main gets voice 0's main minus its aux, and aux gets the same from
        // voice 1.
        out[j] += voiceMain[j] - voiceAux[j];
      }
    }
  }

  // The reverb works on the mixed stereo pair, after all voices are added.
  if (mModel == kModelStringReverb) {
    ApplyReverb(patch, main, aux, n);
  }
  mLimiter.Process(main, aux, n, kLimiterGainByModel[mModel]);
}

void ResonatorSection::ExciteModalVoices(const PerformanceInput& performance, const float* in, float activeCutoff,
                                         int n) {
  // The filters process four lanes at once, so each row of frames holds exactly kMaxVoices values.
  static_assert(kMaxVoices == StateVariableFilter::kSideBySide);
  float frames[kEngineBlockSize][kMaxVoices];
  for (int i = 0; i < n; ++i) {
    // All kMaxVoices lanes are filled, the unused ones with silence, even when the polyphony is
    // smaller.
    for (int k = 0; k < kMaxVoices; ++k) {
      frames[i][k] = k == mActiveVoice ? in[i] : 0.0f;
    }
  }
  if (performance.mInternalExciter && performance.mStrum) {
    // A strike whose height falls as the cutoff rises.
    frames[0][mActiveVoice] += SemitonesToRatio(activeCutoff * activeCutoff * 24.0f) * 0.25f / activeCutoff;
  }
  // Only the first mPolyphony lanes go through their filters.
  StateVariableFilter::ProcessLowPassSideBySide(mExcitationFilters, mPolyphony, frames, n);
  // Transposes the frames back into one contiguous block per voice for the resonators.
  for (int k = 0; k < mPolyphony; ++k) {
    for (int i = 0; i < n; ++i) {
      mModalExcitation[k][i] = frames[i][k];
    }
  }
}

void ResonatorSection::RenderModalVoices(const PerformanceInput& performance, const ResonatorPatch& patch,
                                         const float* in, const float* frequencies, float activeCutoff, int n) {
  static_assert(kMaxVoices <= ModalResonator::kMaxSideBySide);
  ExciteModalVoices(performance, in, activeCutoff, n);
  const float* excitations[kMaxVoices];
  float* mains[kMaxVoices];
  float* auxes[kMaxVoices];
  for (int k = 0; k < mPolyphony; ++k) {
    ModalResonator& modal = mModal[k];
    modal.mFrequency = frequencies[k];
    modal.mStructure = patch.mStructure;
    // The modal resonator gets brightness squared: 0.5 becomes 0.25.
    modal.mBrightness = patch.mBrightness * patch.mBrightness;
    modal.mPosition = patch.mPosition;
    modal.mDamping = patch.mDamping;
    excitations[k] = mModalExcitation[k];
    mains[k] = mModalMain[k];
    auxes[k] = mModalAux[k];
  }
  ModalResonator::ProcessSideBySide(mModal, mPolyphony, excitations, mains, auxes, n);
}

void ResonatorSection::RenderFmVoice(int voice, const PerformanceInput& performance, const ResonatorPatch& patch,
                                     float frequency, int n) {
  FmVoice& fm = mFm[voice];
  // A strum with the internal exciter resets the active voice's level and brightness followers to
  // 1.
  if (performance.mInternalExciter && voice == mActiveVoice && performance.mStrum) {
    fm.mLevelFollower = 1.0f;
    fm.mBrightnessFollower = 1.0f;
  }
  fm.mFrequency = frequency;
  fm.mStructure = patch.mStructure;
  fm.mBrightness = patch.mBrightness;
  fm.mDamping = patch.mDamping;
  fm.mPosition = patch.mPosition;
  // Writes the shared mVoiceMain and mVoiceAux, which Process mixes before the next voice
  // overwrites them.
  fm.Process(mExcitation, mVoiceMain, mVoiceAux, n);
}

void ResonatorSection::ApplyReverb(const ResonatorPatch& patch, float* main, float* aux, int n) {
  const float p = patch.mPosition;
  for (int j = 0; j < n; ++j) {
    const float m = main[j];
    const float a = aux[j];
    // Position crossfades the channels: 1 leaves them as they are, 0 swaps them, and 0.5 gives
    // both the mean of main and aux.
    main[j] = (1.0f - p) * a + p * m;
    aux[j] = (1.0f - p) * m + p * a;
  }
  // Damping 0 gives amount 0.1 and reverb time 0.35; damping 1 gives 0.6 and 0.98.
  mReverb.SetAmount(0.5f * patch.mDamping + 0.1f);
  mReverb.SetInputGain(0.2f);
  mReverb.SetReverbTime(0.63f * patch.mDamping + 0.35f);
  mReverb.SetDiffusion(0.625f);
  mReverb.SetLowPass(0.6f * patch.mBrightness + 0.3f);
  mReverb.Process(main, aux, n);
  for (int j = 0; j < n; ++j) {
    // Aux leaves the reverb inverted in sign.
    aux[j] = -aux[j];
  }
}

} // namespace orvelle
