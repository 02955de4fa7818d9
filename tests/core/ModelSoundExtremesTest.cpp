// Every resonator model with every exciter mode and polyphony, at the ends of the sound knobs,
// fed loud input and notes at both ends of the keyboard, renders only finite samples and keeps
// sounding where it should.
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <vector>

#include "tests/support/AudioAnalysis.h"
#include "tests/support/PluginRenderer.h"

namespace orvelle::test {
namespace {

constexpr double kRate = 48000.0;
// Each combination plays this long in each of the four corners: the sweep then holds 0.8 s of
// every combination, 17 s of every model and 14 s of every exciter mode, and stays quick under the
// sanitizers (a model that runs away does so within 40 ms).
constexpr double kSecondsPerCombination = 0.2;

struct Setting {
  int param;
  double value;
};

struct Corner {
  const char* label;
  std::vector<Setting> settings;
  bool sustains; // loud input throughout: silence at the end means the model broke
};

const Corner kCorners[] = {
    {"all up",
     {{kStructure, 1}, {kBrightness, 1}, {kDamping, 1}, {kPosition, 1}, {kFM, 1}, {kFrequency, 4}, {kFriction, 1},
      {kImpactHardness, 1}, {kStructureEnvelope, 1}, {kLevel, 1}, {kChord, 10}, {kInternalExciter, 0},
      {kInputMix, 1}},
     true},
    // Mid Damping lets every follower and loop react to the loud input instead of sustaining.
    {"driven hard",
     {{kStructure, 1}, {kBrightness, 1}, {kDamping, 0.5}, {kPosition, 0}, {kFM, 1}, {kFrequency, 4}, {kFriction, 1},
      {kImpactHardness, 1}, {kStructureEnvelope, 1}, {kLevel, 1}, {kChord, 10}, {kInternalExciter, 0},
      {kInputMix, 1}},
     true},
    {"all down",
     {{kStructure, 0}, {kBrightness, 0}, {kDamping, 0}, {kPosition, 0}, {kFM, 0}, {kFrequency, -4}, {kFriction, 0},
      {kImpactHardness, 0}, {kStructureEnvelope, 0}, {kChord, 0}},
     false},
    {"long and dark",
     {{kStructure, 1}, {kBrightness, 0}, {kDamping, 1}, {kPosition, 0}, {kFM, 1}, {kFrequency, -4}, {kFriction, 1},
      {kImpactHardness, 1}, {kStructureEnvelope, 1}, {kLevel, 1}, {kChord, 5}, {kInternalExciter, 0},
      {kInputMix, 1}},
     true},
};

TEST(ModelSoundExtremes, EveryModelModeAndPolyphonyStaysFinite) {
  const int frames = static_cast<int>(kSecondsPerCombination * kRate);
  // Loud input: full-scale noise with a DC offset, for the corners that take it. The renderer
  // reads it from its own frame count on, so it spans the whole sweep.
  std::vector<double> input(static_cast<size_t>(frames) * 6 * kNumExciterModes * 3);
  uint32_t x = 7;
  for (double& v : input) {
    x = x * 1664525u + 1013904223u;
    v = 0.5 + 0.5 * (static_cast<double>(x >> 8) / 16777216.0 * 2.0 - 1.0);
  }
  for (const Corner& corner : kCorners) {
    // One plug-in per corner: every model change restarts the section from silence, while the
    // effects after it run on through the whole sweep.
    PluginRenderer r(kRate);
    r.Plugin().SetInChansConnected(2);
    for (const Setting& s : corner.settings) {
      r.Set(s.param, s.value);
    }
    for (int model = kModelModal; model <= kModelStringReverb; ++model) {
      for (int mode = kExciterClassic; mode <= kExciterExternal; ++mode) {
        for (int polyphony = 0; polyphony <= 2; ++polyphony) {
          SCOPED_TRACE(testing::Message() << corner.label << ", " << kModelTable[static_cast<size_t>(model)].name
                                          << ", exciter mode " << mode << ", polyphony choice " << polyphony);
          r.Set(kModel, model);
          r.Set(kExciterMode, mode);
          r.Set(kPolyphony, polyphony);
          // Both ends of the keyboard and a chord, some released early.
          for (int note : {0, 127, 60, 61, 62}) {
            r.NoteOn(note);
          }
          r.Render(frames / 4, &input);
          r.NoteOff(127);
          r.NoteOff(62);
          r.NoteOn(0);
          r.Render(frames - frames / 4, &input);
          ASSERT_TRUE(r.AllFinite());
          if (corner.sustains) {
            // The engine silences non-finite samples, so a model gone bad would fall silent here.
            const std::span<const float> end = std::span<const float>(r.Left()).last(2400);
            EXPECT_GT(Rms(end), 1e-5);
          }
        }
      }
    }
  }
}

} // namespace
} // namespace orvelle::test
