/*
 * Builds the built-in presets at compile time. Each preset's name, category and tags come from one
 * table, its first kMod1Source parameter values from a sound row, and every modulation slot from
 * one shared default row. FillFactoryPresetValues joins the tables index by index, so a preset's
 * text, its sound row and its place in kFactoryPresets must stay in the same order.
 */
#include "core/presets/FactoryPresets.h"

namespace orvelle {

namespace {

// The sound, delay and reverb values (parameters 0 to 32) of one preset.
using SoundRow = std::array<double, kMod1Source>;

// The display texts of one preset; tags are lower-case words separated by commas.
struct PresetText {
  std::string_view name;
  std::string_view category;
  std::string_view tags;
};

// Entry p here and row p of kSoundRows together describe preset number p.
constexpr std::array<PresetText, kFactoryPresetCount> kPresetTexts = {{
  {"Wooden Marimba", "Mallet", "warm,woody,marimba,melodic"},
  {"Cathedral Bell", "Bell", "bell,inharmonic,cathedral,sustain"},
  {"Sitar Garden", "World", "sitar,sympathetic,raga,shimmer"},
  {"Electric Piano", "Keys", "rhodes,electric,piano,jazz"},
  {"Plucked Acoustic", "Guitar", "pluck,acoustic,guitar,folk"},
  {"Bowed Cello", "Orchestral", "cello,bowed,sustained,lyrical"},
  {"FM Bell Pad", "Synth", "fm,bell,pad,glassy,crystalline"},
  {"Ambient Harp", "Ambient", "harp,ambient,ethereal,reverb"},
  {"Vowel Choir", "Vocal", "choir,vowel,formant,haunting"},
  {"Solina Strings", "Vintage Synth", "solina,strings,chorus,ensemble"},
  {"Infinite Pad", "Ambient", "pad,ambient,drone,infinite"},
  {"Robotic Vowels", "Sound Design", "vocoder,robotic,formant,talking"},
  {"Warm Ensemble", "Orchestral", "ensemble,orchestral,cinematic,warm"},
  {"Cathedral Organ", "Organ", "organ,cathedral,drone,hymn"},
  {"Metallic Percussion", "Percussion", "metal,industrial,cymbal,aggressive"},
  {"Deep Bass Drone", "Ambient", "sub,drone,dark,evolving"},
}};

// Rows: Model, Polyphony, Frequency, Structure, Brightness, Damping, Position, Chord, FM,
// Internal Exciter, Input Mix, Level, Stereo Width, Friction, Impact Hardness, Structure Envelope;
// then Delay Time L, Delay Time R, Feedback, Tone, Saturation, Stereo, Mix, Reverb Size, Damping,
// Pre-Delay, Tone, Width, Modulation, Mix, Mode, Shimmer, Freeze.
constexpr std::array<SoundRow, kFactoryPresetCount> kSoundRows = {{
    {0, 0, 0, 0.28, 0.35, 0.3, 0.25, 0, 0.5, 1, 0.5, 0.8, 0, 0, 0.15, 0.15,
     200, 300, 25, -5, 10, 50, 0, 0.3, 0.5, 15, 0, 0.7, 0.2, 15, 0, 0, 0},
    {0, 2, 0, 0.62, 0.55, 0.82, 0.35, 0, 0.56, 1, 0.5, 0.8, 0.3, 0, 0.65, 0.12,
     375, 500, 30, 0, 10, 60, 10, 0.8, 0.4, 40, 0, 0.9, 0.35, 35, 0, 0, 0},
    {1, 1, 0, 0.45, 0.6, 0.65, 0.4, 0, 0.525, 1, 0.5, 0.8, 0.2, 0, 0.45, 0.25,
     375, 500, 35, -10, 15, 60, 0, 0.5, 0.5, 30, 0, 0.8, 0.25, 20, 0, 0, 0},
    {4, 2, 0, 0.5, 0.42, 0.48, 0.5, 10, 0.54, 1, 0.5, 0.8, 0.15, 0, 0.2, 0.55,
     375, 375, 35, -10, 15, 50, 0, 0.4, 0.5, 20, 0, 0.8, 0.2, 15, 0, 0, 0},
    {2, 1, 0, 0.18, 0.5, 0.45, 0.3, 0, 0.5, 1, 0.5, 0.8, 0, 0, 0.4, 0.2,
     250, 375, 30, -5, 10, 50, 0, 0.3, 0.5, 15, 0, 0.7, 0.2, 10, 0, 0, 0},
    {2, 0, 0, 0.22, 0.55, 0.7, 0.35, 0, 0.515, 1, 0.5, 0.8, 0.1, 0.72, 0, 0.1,
     375, 375, 35, -10, 15, 50, 0, 0.6, 0.5, 30, 0, 0.8, 0.3, 20, 0, 0, 0},
    {3, 2, 0, 0.55, 0.6, 0.75, 0.45, 10, 0.75, 1, 0.5, 0.8, 0.25, 0, 0.5, 0.15,
     375, 500, 35, 10, 10, 70, 0, 0.65, 0.4, 30, 10, 0.9, 0.4, 30, 0, 0, 0},
    {5, 2, 0, 0.15, 0.48, 0.6, 0.45, 10, 0.5, 1, 0.5, 0.8, 0.65, 0, 0.25, 0.15,
     500, 750, 40, -10, 15, 70, 15, 0.6, 0.4, 30, -5, 0.9, 0.3, 25, 0, 0, 0},
    {6, 2, 0, 0.4, 0.55, 0.8, 0.6, 10, 0.5, 1, 0.5, 0.8, 0.4, 0, 0.15, 0.3,
     375, 375, 35, -10, 15, 50, 0, 0.7, 0.4, 35, 0, 0.9, 0.35, 30, 0, 0, 0},
    {7, 2, 0, 0.35, 0.62, 0.9, 0.55, 10, 0.5, 1, 0.5, 0.8, 0.5, 0, 0.1, 0.1,
     375, 375, 35, -10, 15, 50, 0, 0.5, 0.5, 25, 0, 0.8, 0.25, 20, 0, 0, 0},
    {8, 2, 0, 0.5, 0.45, 0.95, 0.7, 10, 0.5, 1, 0.5, 0.8, 0.6, 0, 0.05, 0.05,
     500, 700, 45, -15, 15, 70, 0, 0.85, 0.35, 50, -10, 0.95, 0.45, 40, 0, 0, 0},
    {9, 1, 0, 0.55, 0.7, 0.55, 0.5, 0, 0.55, 1, 0.5, 0.8, 0.35, 0, 0.55, 0.45,
     200, 300, 30, -5, 15, 50, 0, 0.35, 0.6, 15, 5, 0.7, 0.2, 10, 0, 0, 0},
    {10, 2, 0, 0.42, 0.5, 0.85, 0.55, 10, 0.5, 1, 0.5, 0.8, 0.45, 0, 0.1, 0.15,
     375, 375, 35, -10, 15, 50, 0, 0.6, 0.5, 30, 0, 0.85, 0.3, 25, 0, 0, 0},
    {11, 2, 0, 0.3, 0.38, 1, 0.75, 0, 0.5, 1, 0.5, 0.8, 0.7, 0, 0, 0,
     375, 375, 35, -10, 15, 50, 0, 0.9, 0.35, 50, -15, 0.95, 0.4, 40, 0, 0, 0},
    {3, 0, 0, 0.78, 0.8, 0.2, 0.6, 0, 0.925, 1, 0.5, 0.8, 0, 0, 0.9, 0.15,
     150, 200, 25, 10, 25, 50, 0, 0.3, 0.6, 10, 15, 0.6, 0.15, 8, 0, 0, 0},
    {1, 0, -2, 0.3, 0.25, 0.92, 0.2, 0, 0.575, 1, 0.5, 0.8, 0.1, 0.6, 0, 0,
     500, 500, 50, -25, 20, 50, 0, 0.8, 0.5, 45, -20, 0.9, 0.4, 30, 0, 0, 0},
}};

// Every slot off at its parameter defaults; the switches after the slots stay 0, which turns
// Delay Link L/R off and picks Delay Mode Dual on purpose.
constexpr std::array<double, kModSlotStride> kSlotDefaults = {0, -1, 0, 0, 1, 0, 1, 0, 0.01, 0.3, 0.6, 0.25};

// A constexpr function, so the whole table is computed during compilation; it only copies values
// and never allocates.
constexpr std::array<FactoryPreset, kFactoryPresetCount> FillFactoryPresetValues() {
  // Zero-filled first: any value the loops below do not write keeps 0.
  std::array<FactoryPreset, kFactoryPresetCount> presets{};
  for (int p = 0; p < kFactoryPresetCount; ++p) {
    FactoryPreset& preset = presets[p];
    // The views point at string literals with static storage, so the copies stay valid for the
    // life of the program.
    preset.name = kPresetTexts[p].name;
    preset.category = kPresetTexts[p].category;
    preset.tags = kPresetTexts[p].tags;
    // Every preset carries the same author string.
    preset.author = "BW";
    // kMod1Source is the index of the first slot parameter, which is why SoundRow has exactly that
    // length and the sound values copy across one to one.
    for (int i = 0; i < kMod1Source; ++i) preset.values[i] = kSoundRows[p][i];
    for (int k = 0; k < kModSlotCount; ++k) {
      // Slot k starts at kMod1Source + k * kModSlotStride; with k = 2 and j = 1, the default -1
      // lands at kMod1Source + 2 * kModSlotStride + 1.
      for (int j = 0; j < kModSlotStride; ++j) preset.values[kMod1Source + k * kModSlotStride + j] = kSlotDefaults[j];
    }
  }
  return presets;
}

} // namespace

// constinit requires constant initialisation, so the table is filled before any code runs and no
// other file's static initialiser can read it half-built.
constinit const std::array<FactoryPreset, kFactoryPresetCount> kFactoryPresets = FillFactoryPresetValues();

} // namespace orvelle
