// The resonator section's voices, rendered through the voice engine with the Modal model:
// round-robin voice allocation, chords, restarts, and decay against Damping.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/VoiceEngine.h"
#include "tests/support/AudioAnalysis.h"
#include "tests/support/VoiceEngineRig.h"

namespace orvelle::test {
namespace {

// A Modal engine as the plug-in leaves it after a reset, with harmonic partials and long rings.
struct ModalRig : VoiceEngineRig {
  ModalRig(int voices, float damping, double sampleRate = 48000.0)
      : VoiceEngineRig(sampleRate, voices, kModelModal, damping) {
    Render(0.01);
  }

  Stereo Render(double seconds) { return VoiceEngineRig::Render(static_cast<size_t>(seconds * rate)); }
};

double NoteHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

std::vector<float> Sum(const Stereo& s) {
  std::vector<float> m(s.left.size());
  for (size_t i = 0; i < m.size(); ++i) {
    m[i] = s.left[i] + s.right[i];
  }
  return m;
}

// Notes without shared partials, so each fundamental can be measured in a mix.
constexpr int kNotes[4] = {57, 62, 66, 71};

// Each strum moves to the next voice: with more than one voice, even voices sound left and odd
// voices right, starting from voice 1; one voice is simply retuned by the next note.
TEST(ResonatorSection, StrumsTakeVoicesInTurn) {
  enum Where { kGone, kLeft, kRight };
  struct Row {
    int voices;
    int notes;
    Where where[4];
  };
  const Row rows[] = {
      {1, 2, {kGone, kLeft}}, // one voice takes the new note; its fundamental is an even mode (main)
      {2, 2, {kRight, kLeft}},
      {4, 4, {kRight, kLeft, kRight, kLeft}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.voices << " voices");
    ModalRig rig(row.voices, 0.6f);
    for (int i = 0; i < row.notes; ++i) {
      rig.engine->NoteOn(kNotes[i], 1.0f);
      rig.Render(0.1);
    }
    const Stereo out = rig.Render(0.2);
    const double last = ToneMagnitude(Sum(out), rig.rate, NoteHz(kNotes[row.notes - 1]));
    for (int i = 0; i < row.notes; ++i) {
      SCOPED_TRACE(kNotes[i]);
      const double left = ToneMagnitude(out.left, rig.rate, NoteHz(kNotes[i]));
      const double right = ToneMagnitude(out.right, rig.rate, NoteHz(kNotes[i]));
      switch (row.where[i]) {
      case kGone: EXPECT_LT(left + right, 0.02 * last); break;
      case kLeft: EXPECT_GT(left, 20.0 * right); break;
      case kRight: EXPECT_GT(right, 20.0 * left); break;
      }
    }
  }
}

// Four notes in one go strum in four consecutive blocks; every voice keeps its own note.
TEST(ResonatorSection, ChordKeepsEveryNote) {
  for (bool afterEarlierNote : {false, true}) {
    SCOPED_TRACE(afterEarlierNote ? "after an earlier note" : "from rest");
    ModalRig rig(4, 0.6f);
    if (afterEarlierNote) {
      rig.engine->NoteOn(50, 1.0f);
      rig.Render(0.2);
    }
    for (int note : kNotes) {
      rig.engine->NoteOn(note, 1.0f);
    }
    const std::vector<float> mix = Sum(rig.Render(0.3));
    double loudest = 0.0;
    double softest = 1e30;
    for (int note : kNotes) {
      const double m = ToneMagnitude(mix, rig.rate, NoteHz(note));
      loudest = std::max(loudest, m);
      softest = std::min(softest, m);
    }
    EXPECT_GT(softest, 0.25 * loudest);
  }
}

// A change of polyphony or model restarts the resonators from silence.
TEST(ResonatorSection, PolyphonyAndModelChangesRestartFromSilence) {
  struct Row {
    const char* label;
    int voices;   // SetPolyphony argument, or 0 for none
    int model;    // SetModel argument, or -1 for none
  };
  const Row rows[] = {{"polyphony 1 to 2", 2, -1}, {"polyphony 1 to 1", 1, -1}, {"same model", 0, kModelModal}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    ModalRig rig(1, 0.7f);
    rig.engine->NoteOn(60, 1.0f);
    const double ringing = Rms(Sum(rig.Render(0.2)));
    ASSERT_GT(ringing, 1e-3);
    if (row.voices > 0) {
      rig.engine->SetPolyphony(row.voices);
    }
    if (row.model >= 0) {
      rig.engine->SetModel(row.model);
    }
    EXPECT_LT(Peak(Sum(rig.Render(0.1))), 1e-6);
  }
}

// Dropping from four voices to two while voice 3 is active starts again from voice 0, so the next
// strum goes to voice 1 (right).
TEST(ResonatorSection, FewerVoicesBringTheActiveVoiceBackIntoRange) {
  ModalRig rig(4, 0.6f);
  for (int i = 0; i < 3; ++i) {
    rig.engine->NoteOn(kNotes[i], 1.0f);
    rig.Render(0.05);
  }
  rig.engine->SetPolyphony(2);
  rig.Render(0.01);
  rig.engine->NoteOn(kNotes[3], 1.0f);
  const Stereo out = rig.Render(0.2);
  const double hz = NoteHz(kNotes[3]);
  EXPECT_GT(ToneMagnitude(out.right, rig.rate, hz), 20.0 * ToneMagnitude(out.left, rig.rate, hz));
}

// The modes' quality is 500 * 10^(4 * Damping), and a mode's T60 is proportional to its quality,
// so raising Damping by d multiplies the decay time by 10^(4d), at any rate.
TEST(ResonatorSection, DecayGrowsWithDampingByFourDecades) {
  struct Row {
    double rate;
    float low, high;
  };
  const Row rows[] = {{48000.0, 0.3f, 0.45f}, {96000.0, 0.35f, 0.5f}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.rate);
    double t60[2];
    const float dampings[2] = {row.low, row.high};
    for (int i = 0; i < 2; ++i) {
      ModalRig rig(1, dampings[i], row.rate);
      rig.engine->SetPatchValue(1, 0.1f); // dark: the upper modes die first, the fundamental sets T60
      rig.Render(0.05);
      rig.engine->NoteOn(69, 1.0f);
      t60[i] = EstimateT60(Sum(rig.Render(2.0)), row.rate);
      ASSERT_GT(t60[i], 0.0);
    }
    const double expected = std::pow(10.0, 4.0 * (row.high - row.low));
    // 10 %: the table is interpolated linearly between its 10^(i/64) entries, and the fit
    // includes the last of the upper modes.
    EXPECT_NEAR(t60[1] / t60[0], expected, 0.1 * expected);
  }
}

} // namespace
} // namespace orvelle::test
