#pragma once
// Types and constants the voice engine shares with its sections, the plug-in and the editor.
#include <array>
#include <cstdint>
#include <string_view>

#include "engine/EngineMailbox.h"
#include "engine/NoteQueue.h"

namespace orvelle {

inline constexpr int kEngineBlockSize = 24;         // samples per engine block (2000 Hz control rate at 48 kHz)
inline constexpr float kEngineDesignRate = 48000.0f; // sample rate of every engine constant
inline constexpr int kSharedMemorySize = 65536;      // bytes of the sections' shared effect memory
inline constexpr int kSharedMemoryCells = kSharedMemorySize / 2;

// The Model parameter. 0..5 play in the resonator section, 6..11 in the string-synth section.
enum ESynthModel : int {
  kModelModal = 0,
  kModelSympathetic,
  kModelString,
  kModelFmVoice,
  kModelSympQuant,
  kModelStringReverb,
  kModelStrSynFormant,
  kModelStrSynChorus,
  kModelStrSynReverb,
  kModelStrSynFormant2,
  kModelStrSynEnsemble,
  kModelStrSynReverb2,
  kNumSynthModels
};

inline constexpr int kFirstStringSynthModel = kModelStrSynFormant;

struct ModelTableRow {
  std::string_view name;
  int id;
};

// Display names of the models; the id equals the row index and the ESynthModel value.
inline constexpr std::array<ModelTableRow, kNumSynthModels> kModelTable = {{
    {"Modal", kModelModal},
    {"Sympathetic", kModelSympathetic},
    {"String", kModelString},
    {"FM Voice", kModelFmVoice},
    {"Symp Quant", kModelSympQuant},
    {"String + Reverb", kModelStringReverb},
    {"StrSyn Formant", kModelStrSynFormant},
    {"StrSyn Chorus", kModelStrSynChorus},
    {"StrSyn Reverb", kModelStrSynReverb},
    {"StrSyn Formant 2", kModelStrSynFormant2},
    {"StrSyn Ensemble", kModelStrSynEnsemble},
    {"StrSyn Reverb 2", kModelStrSynReverb2},
}};

// The Exciter Mode parameter. Modes 1..5 run a renderer; External turns the internal exciter off.
enum EExciterMode : int {
  kExciterClassic = 0,
  kExciterMallet,
  kExciterPlectrum,
  kExciterParticles,
  kExciterFlow,
  kExciterNoise,
  kExciterExternal,
  kNumExciterModes
};

// The block's timbre values, each in 0..0.9995.
struct ResonatorPatch {
  float mStructure = 0.5f;
  float mBrightness = 0.5f;
  float mDamping = 0.5f;
  float mPosition = 0.5f;
};

// What the engine hands a section with every block.
struct PerformanceInput {
  bool mStrum = false;           // a note was taken from the queue in this block
  bool mInternalExciter = false; // the section applies its own strike or pluck
  float mTonic = 0.0f;           // semitones, always 0
  float mNote = 0.0f;            // corrected MIDI pitch of the block
  float mFm = 0.0f;              // semitones added to every voice's pitch
  int mChord = 0;                // 0..10
};

// Exciter renderer flags (the flags byte of a renderer call).
inline constexpr uint8_t kExciterTrigger = 1;   // a note was taken in this block
inline constexpr uint8_t kExciterGateFell = 2;  // gate off now, on in the previous block
inline constexpr uint8_t kExciterGateHeld = 4;

// State of the five exciter renderers and of the engine's exciter filter.
struct ExciterState {
  int mModel = 0;          // engine exciter mode - 1
  float mParameter = 0.0f; // 0..1, the Impact Hardness knob
  float mTimbre = 0.5f;    // 0.3..1, Friction knob * 0.7 + 0.3
  float mG = 0.03142751f;  // exciter filter
  float mR = 0.01f;
  float mH = 0.9986998f;
  float mS1 = 0.0f;
  float mS2 = 0.0f;
  float mEnvelope = 0.0f;
  float mSpacing = 0.5f;
  float mAmplitude = 0.0f;
  float mDamping = 0.0f;       // written by renderers, read by nothing
  float mPrePulseScale = 0.0f;
  int mParticleCountdown = 0;
  int mPluckCountdown = 0;
};

} // namespace orvelle
