// The voice engine's note queue, block cutting, mailboxes, pitch correction and excitation,
// rendered through the real engine and its Modal model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/VoiceEngine.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/AudioAnalysis.h"
#include "tests/support/VoiceEngineRig.h"

namespace orvelle::test {
namespace {

double MaxDifference(const Stereo& a, const Stereo& b) {
  double d = 0.0;
  for (size_t i = 0; i < a.left.size(); ++i) {
    d = std::max({d, std::fabs(double(a.left[i]) - b.left[i]), std::fabs(double(a.right[i]) - b.right[i])});
  }
  return d;
}

std::vector<float> Mono(const Stereo& s, size_t from = 0, size_t count = std::numeric_limits<size_t>::max()) {
  std::vector<float> m;
  for (size_t i = from; i < s.left.size() && i - from < count; ++i) {
    m.push_back(s.left[i] + s.right[i]);
  }
  return m;
}

constexpr size_t kTail = 4800;

// Notes queued before one render call strum one per 24-sample block: the result equals feeding
// each note just before its block. Four voices put successive strums on alternate channels.
TEST(VoiceEngine, QueuedNotesStrumInConsecutiveBlocks) {
  const int notes[3] = {60, 64, 67};
  VoiceEngineRig batched(48000.0, 4);
  batched.Render(0);
  for (int note : notes) {
    batched.engine->NoteOn(note, 1.0f);
  }
  const Stereo all = batched.Render(72 + kTail);

  VoiceEngineRig fed(48000.0, 4);
  fed.Render(0);
  Stereo stepwise{{}, {}};
  for (int note : notes) {
    fed.engine->NoteOn(note, 1.0f);
    fed.Append(stepwise, 24);
  }
  fed.Append(stepwise, kTail);

  EXPECT_EQ(MaxDifference(all, stepwise), 0.0);
  EXPECT_GT(Peak(all.left), 0.01);
  // First strum on voice 1 (right) at frame 0; second on voice 2 (left) at frame 24.
  EXPECT_LT(FirstAbove(all.right, 1e-6f), 4);
  const long leftOnset = FirstAbove(all.left, 1e-6f);
  EXPECT_GE(leftOnset, 24);
  EXPECT_LT(leftOnset, 28);
}

// A ninth note-on finds the queue full and never strums: eight notes in eight blocks.
TEST(VoiceEngine, NinthQueuedNoteNeverStrums) {
  VoiceEngineRig batched(48000.0, 4);
  batched.Render(0);
  for (int i = 0; i < 9; ++i) {
    batched.engine->NoteOn(60 + i, 1.0f);
  }
  const Stereo all = batched.Render(9 * 24 + kTail);

  auto stepwise = [](int strums) {
    VoiceEngineRig fed(48000.0, 4);
    fed.Render(0);
    Stereo out{{}, {}};
    for (int i = 0; i < 9; ++i) {
      if (i < strums) {
        fed.engine->NoteOn(60 + i, 1.0f);
      }
      fed.Append(out, 24);
    }
    fed.Append(out, kTail);
    return out;
  };
  EXPECT_EQ(MaxDifference(all, stepwise(8)), 0.0);
  EXPECT_GT(MaxDifference(all, stepwise(9)), 1e-3);
}

TEST(VoiceEngine, RenderOfNoFramesStillTakesTheMailboxes) {
  VoiceEngineRig rig(48000.0);
  rig.engine->SetModel(kModelFmVoice);
  rig.engine->SetPolyphony(2);
  float l[1];
  rig.engine->Render(nullptr, nullptr, l, 0);
  EXPECT_EQ(rig.engine->PendingModel(), kModelFmVoice) << "null output must not take the mailboxes";
  EXPECT_EQ(rig.engine->PendingPolyphony(), 2);
  rig.Render(0);
  EXPECT_EQ(rig.engine->PendingModel(), -1);
  EXPECT_EQ(rig.engine->PendingPolyphony(), -1);
}

TEST(VoiceEngine, ModelAndPolyphonyIndicesAreClamped) {
  struct Row {
    int model, expectedModel, voices, expectedVoices;
  };
  const Row rows[] = {{-3, 0, 0, 1}, {99, 11, 64, 4}, {5, 5, 3, 1}, {11, 11, 2, 2}, {0, 0, -1, 1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.model);
    VoiceEngineRig rig(48000.0);
    rig.engine->SetModel(row.model);
    rig.engine->SetPolyphony(row.voices);
    EXPECT_EQ(rig.engine->PendingModel(), row.expectedModel);
    EXPECT_EQ(rig.engine->PendingPolyphony(), row.expectedVoices);
    rig.engine->NoteOn(69, 1.0f);
    EXPECT_TRUE(AllFinite(Mono(rig.Render(2400))));
  }
}

// The engine's constants are those of a 48 kHz design; other rates only shift the pitch.
TEST(VoiceEngine, NotesSoundAtTheirPitchAtEveryRate) {
  for (double rate : {44100.0, 48000.0, 96000.0}) {
    for (int note : {45, 69, 81}) {
      SCOPED_TRACE(testing::Message() << rate << " Hz, note " << note);
      VoiceEngineRig rig(rate);
      rig.Render(static_cast<size_t>(rate * 0.02));
      rig.engine->NoteOn(note, 1.0f);
      const Stereo out = rig.Render(static_cast<size_t>(rate * 0.4));
      const std::vector<float> ring = Mono(out, static_cast<size_t>(rate * 0.1));
      const double expected = 440.0 * std::pow(2.0, (note - 69) / 12.0);
      // Within 3 cents: the mode filters' tangent is a polynomial (well under a cent here).
      EXPECT_NEAR(CentsBetween(EstimatePitchHz(ring, rate), expected), 0.0, 3.0);
    }
  }
}

// Friction noise sounds while the key is held (Classic only); the impact burst sounds on every
// note-on, also with the External exciter, which has no strike of its own.
TEST(VoiceEngine, FrictionAndImpactExcitation) {
  struct Row {
    const char* label;
    int mode;
    float friction, impact;
    bool heldSound, releasedSilence;
  };
  const Row rows[] = {
      {"classic friction", kExciterClassic, 0.8f, 0.0f, true, true},
      {"external friction", kExciterExternal, 0.8f, 0.0f, false, true},
      {"external impact", kExciterExternal, 0.0f, 0.8f, true, true},
      {"external nothing", kExciterExternal, 0.0f, 0.0f, false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    VoiceEngineRig rig(48000.0);
    rig.engine->SetPatchValue(2, 0.2f); // short ring so the release is heard
    rig.engine->SetExciterMode(row.mode);
    rig.engine->SetFriction(row.friction);
    rig.engine->SetImpactHardness(row.impact);
    rig.Render(960);
    rig.engine->NoteOn(60, 1.0f);
    const Stereo held = rig.Render(24000);
    rig.engine->NoteOff(60);
    const Stereo released = rig.Render(24000);
    const double onset = Rms(Mono(held, 0, 4800));
    const double late = Rms(Mono(held, 19200));
    const double after = Rms(Mono(released, 19200));
    EXPECT_EQ(onset > 1e-3, row.heldSound) << onset;
    if (row.friction > 0.0f && row.heldSound) {
      EXPECT_GT(late, 0.3 * onset) << "friction sustains while held";
    }
    EXPECT_LT(after, 1e-3) << "silent after release";
    EXPECT_TRUE(AllFinite(Mono(held)) && AllFinite(Mono(released)));
  }
}

TEST(VoiceEngine, NoteOffOfAnotherNoteKeepsTheGate) {
  VoiceEngineRig rig(48000.0);
  rig.engine->SetPatchValue(2, 0.2f);
  rig.engine->SetFriction(0.8f);
  rig.engine->NoteOn(60, 1.0f);
  rig.Render(4800);
  rig.engine->NoteOff(61);
  const double held = Rms(Mono(rig.Render(24000), 19200));
  rig.engine->NoteOff(60);
  const double released = Rms(Mono(rig.Render(24000), 19200));
  EXPECT_GT(held, 10.0 * released);
}

// Velocity scales the excitation: an external impulse at velocity 0.2 rings at a fifth of the
// level (the limiter is linear to within 0.1 % at these levels).
TEST(VoiceEngine, VelocityScalesTheExcitation) {
  auto ringAt = [](float velocity) {
    VoiceEngineRig rig(48000.0);
    rig.engine->SetExciterMode(kExciterExternal);
    rig.Render(960);
    rig.engine->NoteOn(69, velocity);
    std::vector<float> input(9600, 0.0f);
    input[0] = 0.01f;
    return Rms(Mono(rig.Render(input.size(), input.data())));
  };
  const double full = ringAt(1.0f);
  ASSERT_GT(full, 1e-5);
  EXPECT_NEAR(ringAt(0.2f) / full, 0.2, 0.002);
}

// Out-of-range and non-finite settings in every model and exciter mode give finite output.
TEST(VoiceEngine, ExtremeSettingsStayFinite) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Row {
    const char* label;
    int note;
    float octaves, fm, knobs;
  };
  const Row rows[] = {
      {"all high", 127, 4.0f, 1.0f, 1.0f},
      {"all low", 0, -4.0f, 0.0f, 0.0f},
      {"beyond range", 127, 40.0f, 7.0f, 3.0f},
      {"not a number", 64, nan, nan, nan},
  };
  std::vector<float> input(2400, 0.05f);
  input[7] = nan;
  input[100] = std::numeric_limits<float>::infinity();
  for (const Row& row : rows) {
    for (int model = 0; model < kNumSynthModels; ++model) {
      for (int mode = 0; mode < kNumExciterModes; ++mode) {
        SCOPED_TRACE(testing::Message() << row.label << ", model " << model << ", exciter " << mode);
        VoiceEngineRig rig(44100.0, 4, model);
        rig.engine->SetTranspose(row.octaves);
        rig.engine->SetFm(row.fm);
        for (int i = 0; i < 4; ++i) {
          rig.engine->SetPatchValue(i, row.knobs);
        }
        rig.engine->SetFriction(row.knobs);
        rig.engine->SetExciterTimbre(row.knobs);
        rig.engine->SetImpactHardness(row.knobs);
        rig.engine->SetExciterParameter(row.knobs);
        rig.engine->SetStructureEnvelope(row.knobs);
        rig.engine->SetLevel(row.knobs);
        rig.engine->SetExciterMode(mode);
        rig.engine->NoteOn(row.note, 1.0f);
        const Stereo out = rig.Render(input.size(), input.data());
        ASSERT_TRUE(AllFinite(out.left) && AllFinite(out.right));
        // The limiter's peak follower lets a sudden very loud onset overshoot for a few samples
        // (about 1.1 with Flow or Noise driving a dry-mixed model); bounded is what matters.
        EXPECT_LE(Peak(out.left), 1.25);
        EXPECT_LE(Peak(out.right), 1.25);
      }
    }
  }
}

TEST(VoiceEngine, RenderDoesNotAllocate) {
  VoiceEngineRig rig(48000.0, 4);
  std::vector<float> l(2048), r(2048);
  rig.engine->Render(nullptr, l.data(), r.data(), 0);
  AllocationCounter counter;
  rig.engine->SetModel(kModelStringReverb);
  rig.engine->NoteOn(60, 0.7f);
  rig.engine->Render(nullptr, l.data(), r.data(), 2048);
  rig.engine->SetModel(kModelModal);
  rig.engine->NoteOn(64, 0.7f);
  rig.engine->Render(nullptr, l.data(), r.data(), 2048);
  EXPECT_EQ(counter.Count(), 0u);
}

} // namespace
} // namespace orvelle::test
