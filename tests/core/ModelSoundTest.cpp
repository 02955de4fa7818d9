// Notes played into the plug-in sound through the string models and the FM voice: pitch at both
// common sample rates, decay against Damping, and the tunings of the sympathetic strings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "tests/support/AudioAnalysis.h"
#include "tests/support/PluginRenderer.h"
#include "tests/support/StrongestTone.h"

namespace orvelle::test {
namespace {

struct Setting {
  int param;
  double value;
};

enum EPolyphonyChoice { kOneVoice = 0, kTwoVoices = 1, kFourVoices = 2 };

// A plug-in with these settings that received note and rendered seconds.
std::unique_ptr<PluginRenderer> Play(double rate, const std::vector<Setting>& settings, int note, double seconds) {
  auto r = std::make_unique<PluginRenderer>(rate);
  for (const Setting& s : settings) {
    r->Set(s.param, s.value);
  }
  r->Render(64); // let the model and polyphony changes land before the note
  r->NoteOn(note);
  r->Render(static_cast<int>(rate * seconds));
  return r;
}

enum class EChannel { kLeft, kRight, kBoth };

// The frames from seconds from to to after the note: one channel or the sum of both.
std::vector<float> Take(const PluginRenderer& r, double rate, double from, double to, EChannel channel) {
  const size_t a = static_cast<size_t>(rate * from) + 64;
  const size_t b = static_cast<size_t>(rate * to) + 64;
  std::vector<float> m(b - a);
  for (size_t i = a; i < b; ++i) {
    const float left = channel == EChannel::kRight ? 0.0f : r.Left()[i];
    const float right = channel == EChannel::kLeft ? 0.0f : r.Right()[i];
    m[i - a] = left + right;
  }
  return m;
}

// The level of both channels with their energies summed, so that the negated reverb side of
// model 5 cannot cancel the dry one.
double Level(const PluginRenderer& r, double rate, double from, double to) {
  const double left = Rms(Take(r, rate, from, to, EChannel::kLeft));
  const double right = Rms(Take(r, rate, from, to, EChannel::kRight));
  return std::sqrt(left * left + right * right);
}

double NoteHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

TEST(ModelSound, EachModelPlaysItsPitch) {
  struct Row {
    const char* label;
    std::vector<Setting> settings;
    double offset;  // semitones from the note played
    bool leftOnly;  // the right channel carries something else
    double cents;   // tolerance: the loop filter's delay compensation is close, not exact, and errs
                    // sharp as the note and the loop's cutoff rise
    bool spectral;  // a louder string an octave up: take the fundamental's spectral peak instead
  };
  const Row rows[] = {
      // Four voices leave two strings per voice, both on the note at this Structure.
      {"Sympathetic", {{kModel, kModelSympathetic}, {kPolyphony, kFourVoices}, {kStructure, 0.45}}, 0.0, false, 5.0, false},
      // Dispersion off; the main output is the loop, the right one the pickup.
      {"String", {{kModel, kModelString}, {kStructure, 0.25}}, 0.0, true, 5.0, false},
      // Dispersion on: the stretch moves the upper partials, the fundamental stays on the note.
      {"String, default Structure", {{kModel, kModelString}, {kStructure, 0.5}}, 0.0, true, 5.0, true},
      {"String, Structure 0.75", {{kModel, kModelString}, {kStructure, 0.75}}, 0.0, true, 5.0, true},
      {"FM Voice", {{kModel, kModelFmVoice}, {kStructure, 30.0 / 128.0}}, 0.0, false, 2.0, false}, // 1:1
      // Four voices, chord "M7": two strings per voice, on the note and an octave above.
      {"Symp Quant", {{kModel, kModelSympQuant}, {kPolyphony, kFourVoices}, {kChord, 9}}, 0.0, false, 5.0, true},
      // Position 1 keeps the loop on the left; the right carries the reverb's other side. The
      // string damps at (2 - d) d, so its loop's cutoff lies higher; the reverb adds its
      // modulation.
      {"String + Reverb", {{kModel, kModelStringReverb}, {kStructure, 0.25}, {kPosition, 1.0}}, 0.0, true, 9.0, false},
  };
  for (const Row& row : rows) {
    for (double rate : {44100.0, 48000.0}) {
      for (int note : {45, 57, 69}) {
        SCOPED_TRACE(testing::Message() << row.label << ", " << rate << " Hz, note " << note);
        auto r = Play(rate, row.settings, note, 0.3);
        ASSERT_TRUE(r->AllFinite());
        // Early, while the reverb of model 5 is still building and its modulated tail cannot pull
        // the pitch.
        const std::vector<float> ring = Take(*r, rate, 0.05, 0.3, row.leftOnly ? EChannel::kLeft : EChannel::kBoth);
        ASSERT_GT(Rms(ring), 1e-4);
        const double expected = NoteHz(note + row.offset);
        const double hz = row.spectral ? StrongestToneNear(ring, rate, expected, 100.0)
                                       : EstimatePitchHz(ring, rate, expected * 0.75, expected * 1.35);
        EXPECT_NEAR(CentsBetween(hz, expected), 0.0, row.cents);
      }
    }
  }
}

// The level lost from the first 0.3 s after the note to the time 0.9 s later shrinks as Damping
// rises, for every model. The Mallet's single impulse strikes the same way every time (the
// Classic pluck is a noise burst) and excites every sympathetic string directly; at Friction 1 it
// strikes softly enough that the output limiter does not reshape the decay. The sympathetic
// models play two strings per voice in unison or octaves, whose sum does not beat.
TEST(ModelSound, DecayGrowsWithDamping) {
  struct Row {
    int model;
    std::vector<Setting> settings;
  };
  const Row rows[] = {
      {kModelModal, {}},
      {kModelSympathetic, {{kPolyphony, kFourVoices}, {kStructure, 0.45}}},
      {kModelString, {}},
      {kModelFmVoice, {}},
      {kModelSympQuant, {{kPolyphony, kFourVoices}, {kChord, 9}}},
      {kModelStringReverb, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(kModelTable[static_cast<size_t>(row.model)].name);
    double previousDrop = 1e9;
    for (double damping : {0.1, 0.5, 0.9}) {
      SCOPED_TRACE(damping);
      std::vector<Setting> settings = {{kModel, static_cast<double>(row.model)},
                                       {kExciterMode, kExciterMallet},
                                       {kFriction, 1.0},
                                       {kStructure, 0.25},
                                       {kDamping, damping}};
      settings.insert(settings.end(), row.settings.begin(), row.settings.end());
      auto r = Play(48000.0, settings, 57, 1.2);
      ASSERT_TRUE(r->AllFinite());
      const double early = Level(*r, 48000.0, 0.0, 0.3);
      const double late = Level(*r, 48000.0, 0.9, 1.2);
      ASSERT_GT(early, 1e-5);
      const double drop = 20.0 * std::log10(early / std::max(late, 1e-30));
      EXPECT_LT(drop, previousDrop - 1.0);
      previousDrop = drop;
    }
  }
}

// Sympathetic strings ring at their tuning: a tone stands at an interval the tuning holds and
// not at a neighbouring one it does not.
TEST(ModelSound, SympatheticStringsRingAtTheirTuning) {
  struct Row {
    const char* label;
    std::vector<Setting> settings;
    double present; // semitones from the note
    double absent;
  };
  const Row rows[] = {
      {"Symp Quant Major, 8 strings", {{kModel, kModelSympQuant}, {kChord, 10}}, 4.0, 3.0},
      {"Symp Quant Minor, 8 strings", {{kModel, kModelSympQuant}, {kChord, 3}}, 3.0, 4.0},
      {"Symp Quant Major, 4 strings", {{kModel, kModelSympQuant}, {kChord, 10}, {kPolyphony, kTwoVoices}}, 4.0, 3.0},
      {"Symp Quant Minor, 4 strings", {{kModel, kModelSympQuant}, {kChord, 3}, {kPolyphony, kTwoVoices}}, 3.0, 4.0},
      {"Symp Quant sus4, 2 strings", {{kModel, kModelSympQuant}, {kChord, 2}, {kPolyphony, kFourVoices}}, 3.0, 4.0},
      {"Symp Quant Minor, 2 strings", {{kModel, kModelSympQuant}, {kChord, 3}, {kPolyphony, kFourVoices}}, 4.0, 3.0},
      // Free tuning by Structure: the fifth below at 0.3, the fifth above at 0.6.
      {"Sympathetic, Structure 0.3", {{kModel, kModelSympathetic}, {kStructure, 0.3}, {kPolyphony, kTwoVoices}},
       -7.02, 7.02},
      {"Sympathetic, Structure 0.6", {{kModel, kModelSympathetic}, {kStructure, 0.6}, {kPolyphony, kTwoVoices}},
       7.02, -7.02},
  };
  constexpr int kNote = 57;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    auto r = Play(48000.0, row.settings, kNote, 0.6);
    ASSERT_TRUE(r->AllFinite());
    const std::vector<float> ring = Take(*r, 48000.0, 0.1, 0.6, EChannel::kBoth);
    const double present = ToneMagnitude(ring, 48000.0, NoteHz(kNote + row.present));
    const double absent = ToneMagnitude(ring, 48000.0, NoteHz(kNote + row.absent));
    EXPECT_GT(present, 3.0 * absent);
  }
}

} // namespace
} // namespace orvelle::test
