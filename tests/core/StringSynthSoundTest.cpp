// The string-synth models played through the plug-in as the standalone host drives it: MIDI
// notes through the device ring, audio in 64-frame host blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/EngineTypes.h"
#include "tests/support/AudioAnalysis.h"
#include "tests/support/PluginRenderer.h"

namespace orvelle::test {
namespace {

double NoteHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

std::vector<float> Mix(const PluginRenderer& r, size_t from) {
  std::vector<float> m;
  for (size_t i = from; i < r.Left().size(); ++i) {
    m.push_back(r.Left()[i] - r.Right()[i]); // aux leaves the section inverted
  }
  return m;
}

// Every string-synth model plays a MIDI note at its pitch at any sample rate: the Octave chord of
// one group stacks voices on the note itself, whose partial stands well above the quarter tones
// beside it.
TEST(StringSynthSound, EveryModelPlaysAMidiNoteAtItsPitch) {
  for (double rate : {44100.0, 48000.0, 96000.0}) {
    for (int model = kModelStrSynFormant; model <= kModelStrSynReverb2; ++model) {
      SCOPED_TRACE(testing::Message() << rate << " Hz, model " << model);
      PluginRenderer r(rate);
      r.Set(kModel, model);
      r.Set(kDamping, 0.7);
      r.Render(256);
      r.NoteOn(69);
      r.Render(static_cast<int>(rate * 0.35));
      ASSERT_TRUE(r.AllFinite());
      const std::vector<float> ring = Mix(r, static_cast<size_t>(rate * 0.15));
      ASSERT_GT(Rms(ring), 1e-3);
      const double note = ToneMagnitude(ring, rate, 440.0);
      for (double cents : {-50.0, 50.0}) {
        EXPECT_GT(note, 10.0 * ToneMagnitude(ring, rate, 440.0 * std::pow(2.0, cents / 1200.0))) << cents;
      }
    }
  }
}

// A chord sent over MIDI lands in one host block and strums one group per engine block; with 2
// and 4 groups every group keeps its own note.
TEST(StringSynthSound, MidiChordKeepsEachGroupOnItsNote) {
  constexpr int kNotes[4] = {57, 62, 66, 71};
  struct Row {
    double polyphony; // parameter value: 1 is two groups, 2 four
    int notes;
  };
  for (const Row& row : {Row{1, 2}, Row{2, 4}}) {
    SCOPED_TRACE(row.notes);
    PluginRenderer r;
    r.Set(kModel, kModelStrSynChorus);
    r.Set(kPolyphony, row.polyphony);
    r.Set(kBrightness, 0.0); // filtered squares: odd harmonics only
    r.Set(kDamping, 0.7);
    r.Set(kPosition, 0.0); // a dry chorus
    r.Render(256);
    for (int i = 0; i < row.notes; ++i) {
      ASSERT_TRUE(r.NoteOn(kNotes[i]));
    }
    r.Render(48000 * 2 / 5);
    const std::vector<float> mix = Mix(r, 256);
    double loudest = 0.0;
    double softest = 1e30;
    for (int i = 0; i < row.notes; ++i) {
      const double m = ToneMagnitude(mix, 48000.0, NoteHz(kNotes[i]));
      loudest = std::max(loudest, m);
      softest = std::min(softest, m);
    }
    EXPECT_GT(softest, 0.25 * loudest);
  }
}

// Long renders at the ends of every sound parameter, with fast notes across the keyboard, stay
// finite and within full scale in every model.
TEST(StringSynthSound, ExtremeSettingsStayFiniteAndBounded) {
  struct Extreme {
    const char* label;
    double low; // Structure, Brightness, Damping, Position, FM at this end
    double frequency;
  };
  const Extreme extremes[] = {{"all low", 0.0, -4.0}, {"all high", 1.0, 4.0}};
  for (int model = kModelStrSynFormant; model <= kModelStrSynReverb2; ++model) {
    for (const Extreme& e : extremes) {
      SCOPED_TRACE(testing::Message() << "model " << model << ", " << e.label);
      PluginRenderer r;
      r.Set(kModel, model);
      r.Set(kPolyphony, 2);
      r.Set(kChord, 10);
      for (int p : {kStructure, kBrightness, kDamping, kPosition, kFM}) {
        r.Set(p, e.low);
      }
      r.Set(kFrequency, e.frequency);
      r.Set(kLevel, 1.0);
      for (int burst = 0; burst < 8; ++burst) {
        for (int note : {0, 127, 60 + burst}) {
          r.NoteOn(note, 127);
        }
        r.Render(6000);
      }
      EXPECT_TRUE(r.AllFinite());
      EXPECT_LE(Peak(r.Left()), 1.0);
      EXPECT_LE(Peak(r.Right()), 1.0);
    }
  }
}

} // namespace
} // namespace orvelle::test
