/*
 * Unit tests for the modulation matrix, driven directly rather than through the plug-in. Each test
 * loads slots through Load, which hands a SlotSpec's twelve values plus the sync flag to LoadSlot,
 * and then drives the matrix with NoteOn, ReleaseEnvelopes, SetTempo and Advance. It then reads
 * the working LFO and envelope state, sourceOutputs, or the per-destination Sum. Tests that depend
 * on the random LFO shapes run their body in a new thread, so that each run starts the same draw
 * sequence. The last test checks that the calls made per audio block do not allocate.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <utility>
#include <thread>
#include <vector>

#include "params/ParamTypes.h"
#include "core/modulation/ModMatrix.h"
#include "core/modulation/ModRandom.h"
#include "tests/support/AllocationCounter.h"

namespace orvelle::test {
namespace {

// One slot's parameter values, defaults as the parameter table has them.
struct SlotSpec {
  double source = kModSourceOff;
  // A destination of -1 reaches no parameter, as DefaultsAndDestinationNoneNeverContribute checks,
  // so a default slot is inert even when its source is live.
  double dest = -1;
  double amount = 0;
  double curve = kCurveLinear;
  double rate = 1;
  double shape = kLFOSine;
  double depth = 1;
  double retrigger = 0;
  double attack = 0.01;
  double decay = 0.3;
  double sustain = 0.6;
  double release = 0.25;
  double sync = 0;
};

void Load(ModMatrix& m, int slot, const SlotSpec& s) {
  // The braced list must follow the field order of the slot parameters (source, dest, amount,
  // curve, rate, shape, depth, retrigger, A, D, S, R); sync travels separately as the last
  // argument.
  m.LoadSlot(slot, {s.source, s.dest, s.amount, s.curve, s.rate, s.shape, s.depth, s.retrigger, s.attack,
                    s.decay, s.sustain, s.release},
             s.sync);
}

void Ticks(ModMatrix& m, int count) { m.Advance(count); }

class ModMatrixTest : public ::testing::Test {
protected:
  // Every fixture test starts from a freshly reset matrix at 48 kHz, so 480 ticks are 10 ms and
  // 12000 ticks are 0.25 s.
  void SetUp() override { m.Reset(48000.0f); }
  ModMatrix m;
};

TEST_F(ModMatrixTest, SyncedLFORatesFollowTheTempo) {
  struct Row {
    const char* label;
    double rate;
    float bpm;
    float expectedHz;
  };
  // At 120 BPM a beat lasts 0.5 s, so 1/16 (a quarter beat) lasts 0.125 s, giving 8 Hz. The 1/1
  // row is four beats, 2 s, giving 0.5 Hz. At 10 BPM, clamped to 20, a beat is 3 s and 1/1 lasts
  // 12 s.
  const Row rows[] = {
      {"bottom of the range is 1/32", 0.01, 120.0f, 16.0f},
      {"0.5 is 1/16", 0.5, 120.0f, 8.0f},
      {"default 1.0 is 3/32", 1.0, 120.0f, 5.3333335f},
      {"1.5 is 1/8", 1.5, 120.0f, 4.0f},
      {"2.0 is 3/16", 2.0, 120.0f, 2.6666667f},
      {"top of the range is 1/1", 3.0, 120.0f, 0.5f},
      {"1/16T uses the stored 0.1667 beats", 0.28, 120.0f, 1.0f / (0.5f * 0.1667f)},
      {"half tempo halves the rate", 3.0, 60.0f, 0.25f},
      {"10 BPM counts as 20", 3.0, 10.0f, 1.0f / 12.0f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // A fresh matrix per row starts its LFO at phase 0, which the wrap count below relies on to
    // measure cycles from zero.
    ModMatrix matrix;
    matrix.Reset(48000.0f);
    matrix.SetTempo(row.bpm);
    EXPECT_FLOAT_EQ(matrix.SyncedLFORate(static_cast<float>(row.rate)), row.expectedHz);

    // Loading with sync on must store the same derived frequency in the working LFO as
    // SyncedLFORate returns, not the raw rate value.
    Load(matrix, 0, {.source = kModSourceLFO, .dest = kStructure, .amount = 1, .rate = row.rate, .shape = kLFOSaw,
                     .sync = 1});
    EXPECT_FLOAT_EQ(matrix.lfos[0].rate, row.expectedHz);

    // The LFO really runs at that rate: whole cycles plus the phase left after 12 seconds. The
    // single-precision phase drifts by up to ~0.5% at slow rates; neighbouring divisions lie
    // more than 10% apart.
    const int seconds = 12;
    int wraps = 0;
    for (int i = 0; i < seconds * 48000; ++i) {
      const float before = matrix.lfos[0].phase;
      matrix.Advance(1);
      // A wrap shows as the phase dropping below its previous value; at most one wrap per tick is
      // possible at these rates.
      wraps += matrix.lfos[0].phase < before ? 1 : 0;
    }
    // Elapsed cycles divided by elapsed time give the measured frequency; for example, 0.5 Hz over
    // 12 s gives 6 whole wraps and phase near 0.
    EXPECT_NEAR((wraps + matrix.lfos[0].phase) / seconds, row.expectedHz, 0.01 * row.expectedHz);
  }
}

TEST_F(ModMatrixTest, TempoChangeRederivesOnlySyncedSlots) {
  Load(m, 0, {.source = kModSourceLFO, .rate = 3.0, .sync = 1});
  Load(m, 1, {.source = kModSourceLFO, .rate = 2.5});
  m.SetTempo(60.0f);
  // At 60 BPM the synced value 3.0 (1/1) spans 4 s, so 0.25 Hz; slot 1 keeps its free 2.5 Hz.
  EXPECT_FLOAT_EQ(m.lfos[0].rate, 0.25f);
  EXPECT_FLOAT_EQ(m.lfos[1].rate, 2.5f);
  // Switching sync off restores the free rate in hertz.
  Load(m, 0, {.source = kModSourceLFO, .rate = 3.0});
  EXPECT_FLOAT_EQ(m.lfos[0].rate, 3.0f);
}

TEST_F(ModMatrixTest, EnvelopeReachesEachStage) {
  struct Row {
    const char* label;
    SlotSpec slot;
    int heldTicks;
    int releasedTicks;  // ticks after a note-off; 0 = no note-off
    EEnvStage stage;
    float level;
    float tolerance;
  };
  const SlotSpec attack10ms{.source = kModSourceEnvelope, .dest = kStructure, .amount = 1};
  const int kSettled = 3 * 48000;  // decay and release are exponential: within 1e-4 after ~2.5 s
  // The attack rises linearly by 1/480 per tick at 10 ms, whereas decay and release shrink
  // geometrically. The release row uses the default sustain 0.6 and a release of 0.25 s, which is
  // 12000 ticks, so the level ends near 0.6/e.
  const Row rows[] = {
      {"attack still rising after 479 ticks", attack10ms, 479, 0, kEnvAttack, 479.0f / 480.0f, 1e-4f},
      {"attack of 10 ms reaches 1 in 480 ticks", attack10ms, 480, 0, kEnvDecay, 1.0f, 0.0f},
      {"decay settles on the sustain level",
       {.source = kModSourceEnvelope, .decay = 0.01, .sustain = 0.5}, 48000, 0, kEnvSustain, 0.5f, 0.0f},
      {"sustain 1 is reached at the first decay tick",
       {.source = kModSourceEnvelope, .sustain = 1.0}, 481, 0, kEnvSustain, 1.0f, 0.0f},
      {"sustain 0 decays to 0 and holds it",
       {.source = kModSourceEnvelope, .decay = 0.01, .sustain = 0.0}, 48000, 0, kEnvSustain, 0.0f, 0.0f},
      {"release falls by 1/e per release time", attack10ms, kSettled, 12000, kEnvRelease, 0.6f * std::exp(-1.0f),
       1e-3f},
      {"release ends idle at 0", attack10ms, kSettled, kSettled, kEnvIdle, 0.0f, 0.0f},
      {"note-off during the attack releases from there", attack10ms, 240, 1, kEnvRelease,
       0.5f * (1.0f - 1.0f / 12000.0f), 1e-4f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    ModMatrix matrix;
    matrix.Reset(48000.0f);
    Load(matrix, 0, row.slot);
    matrix.NoteOn(100);
    Ticks(matrix, row.heldTicks);
    // Rows with zero released ticks never send a note-off, so their envelope is measured while
    // still held.
    if (row.releasedTicks > 0) {
      matrix.ReleaseEnvelopes();
      Ticks(matrix, row.releasedTicks);
    }
    EXPECT_EQ(matrix.envelopes[0].stage, row.stage);
    EXPECT_NEAR(matrix.sourceOutputs[0], row.level, row.tolerance);
  }
}

TEST_F(ModMatrixTest, NoteOnDuringReleaseResumesAttackFromCurrentLevel) {
  Load(m, 0, {.source = kModSourceEnvelope, .attack = 0.01});
  m.NoteOn(100);
  // Three seconds settles the default decay onto sustain 0.6; the following 12000 release ticks
  // bring the level near 0.6/e, about 0.22.
  Ticks(m, 3 * 48000);
  m.ReleaseEnvelopes();
  Ticks(m, 12000);
  const float level = m.envelopes[0].level;
  ASSERT_GT(level, 0.1f);
  m.NoteOn(100);
  // The retriggered attack climbs from the current level at 1/480 per tick. From about 0.22 that
  // needs ceil(0.78 × 480) = 375 ticks, so the stage must still be attack one tick before that
  // count and decay one tick after.
  const int expectedTicks = static_cast<int>(std::ceil((1.0f - level) * 480.0f));
  Ticks(m, expectedTicks - 1);
  EXPECT_EQ(m.envelopes[0].stage, kEnvAttack);
  Ticks(m, 2);
  EXPECT_EQ(m.envelopes[0].stage, kEnvDecay);
}

TEST_F(ModMatrixTest, SustainChangeTakesEffectAtOnce) {
  Load(m, 0, {.source = kModSourceEnvelope, .decay = 0.01});
  m.NoteOn(100);
  Ticks(m, 48000);
  ASSERT_EQ(m.envelopes[0].stage, kEnvSustain);
  // Reloading the slot while the envelope sits in sustain must move the output to the new level on
  // the very next tick, without leaving the sustain stage or restarting it.
  Load(m, 0, {.source = kModSourceEnvelope, .decay = 0.01, .sustain = 0.2});
  m.Advance(1);
  EXPECT_FLOAT_EQ(m.sourceOutputs[0], 0.2f);
  EXPECT_EQ(m.envelopes[0].stage, kEnvSustain);
}

TEST_F(ModMatrixTest, NoteOffReleasesOnlyRunningEnvelopeSlots) {
  Load(m, 0, {.source = kModSourceEnvelope});
  Load(m, 1, {.source = kModSourceLFO});
  m.NoteOn(100);
  Ticks(m, 10);
  // A slot switched to the envelope source after the note-on never started its envelope, so the
  // note-off must not push it into release.
  Load(m, 2, {.source = kModSourceEnvelope});  // idle: loaded after the note-on
  m.ReleaseEnvelopes();
  EXPECT_EQ(m.envelopes[0].stage, kEnvRelease);
  EXPECT_EQ(m.envelopes[1].stage, kEnvIdle);
  EXPECT_EQ(m.envelopes[2].stage, kEnvIdle);
}

TEST_F(ModMatrixTest, SumRules) {
  struct Row {
    const char* label;
    std::vector<SlotSpec> slots;
    int velocity;  // note-on before ticking; 0 = none
    int dest;
    float expected;
  };
  const SlotSpec square{.source = kModSourceLFO, .dest = kFM, .amount = 1, .shape = kLFOSquare};
  // Sources are mapped to -1..1 before the amount is applied, so a macro or pressure at 0 gives -1
  // and contributes -amount. Velocity v maps to 2v/127 - 1, so v = 100 gives about 0.575. The
  // bipolar curve at velocity 127 yields 1, times 0.5 gives 0.5. Five square LFOs at +1 give 5
  // because Sum does not clamp.
  const Row rows[] = {
      {"a slot that is off adds nothing", {{.dest = kFM, .amount = 1}}, 0, kFM, 0.0f},
      {"macro adds -amount", {{.source = kModSourceMacro, .dest = kFM, .amount = 0.5}}, 0, kFM, -0.5f},
      {"pressure adds -amount", {{.source = kModSourcePressure, .dest = kFM, .amount = 0.3}}, 0, kFM, -0.3f},
      {"velocity before any note is -1", {{.source = kModSourceVelocity, .dest = kFM, .amount = 0.5}}, 0, kFM,
       -0.5f},
      {"velocity 100", {{.source = kModSourceVelocity, .dest = kFM, .amount = 0.5}}, 100, kFM,
       (2.0f * 100.0f / 127.0f - 1.0f) * 0.5f},
      {"velocity byte 1 has no floor", {{.source = kModSourceVelocity, .dest = kFM, .amount = 1}}, 1, kFM,
       2.0f / 127.0f - 1.0f},
      {"negative amount inverts", {{.source = kModSourceMacro, .dest = kFM, .amount = -0.4}}, 0, kFM, 0.4f},
      {"the curve shapes before the amount",
       {{.source = kModSourceVelocity, .dest = kFM, .amount = 0.5, .curve = kCurveBipolar}}, 127, kFM, 0.5f},
      {"two slots on one destination add",
       {{.source = kModSourceMacro, .dest = kFM, .amount = 0.3}, {.source = kModSourceMacro, .dest = kFM, .amount = 0.2}},
       0, kFM, -0.5f},
      {"another destination is untouched", {{.source = kModSourceMacro, .dest = kFM, .amount = 0.5}}, 0, kDamping,
       0.0f},
      {"five square LFOs are not clamped", {square, square, square, square, square}, 0, kFM, 5.0f},
      {"a source outside the list gives 0", {{.source = 7, .dest = kFM, .amount = 1}}, 0, kFM, 0.0f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    ModMatrix matrix;
    matrix.Reset(48000.0f);
    for (size_t i = 0; i < row.slots.size(); ++i) Load(matrix, static_cast<int>(i), row.slots[i]);
    // A row velocity of 0 means no note-on at all, which leaves the velocity source at its reset
    // value.
    if (row.velocity > 0) matrix.NoteOn(row.velocity);
    // One tick is needed before Sum, since sourceOutputs are only refreshed by Advance.
    matrix.Advance(1);
    EXPECT_NEAR(matrix.Sum(row.dest), row.expected, 1e-6f);
  }
}

TEST_F(ModMatrixTest, DefaultsAndDestinationNoneNeverContribute) {
  auto allZero = [&] {
    // Every parameter index is checked, so a contribution landing on any destination, not just the
    // expected one, fails the test.
    for (int d = 0; d < kParamCount; ++d) {
      if (m.Sum(d) != 0.0f) return false;
    }
    return true;
  };
  Ticks(m, 100);
  EXPECT_TRUE(allZero());
  Load(m, 0, {.source = kModSourceMacro, .dest = -1, .amount = 1});
  Ticks(m, 100);
  EXPECT_TRUE(allZero());
}

// The targets of the Random and S&H shapes come from a generator that starts afresh in every
// thread, so each case runs in a thread of its own.
template <typename Body>
void InFreshThread(Body body) {
  std::thread thread(body);
  thread.join();
}

// Maps a draw in 0..32767 linearly onto -1..1; for example, a draw of 0 gives -1 and a draw of
// 32767 gives 1.
float Target(int draw) { return static_cast<float>(draw) / 32767.0f * 2.0f - 1.0f; }

TEST(ModRandom, EveryThreadStartsTheSameSequence) {
  const std::vector<int> expected = {41, 18467, 6334, 26500, 19169};
  // Two runs, each in its own new thread, must produce identical draws; if the generator state
  // carried over between threads, the second run would differ.
  for (int run = 0; run < 2; ++run) {
    std::vector<int> draws;
    InFreshThread([&] {
      for (size_t i = 0; i < expected.size(); ++i) draws.push_back(NextModRandom());
    });
    EXPECT_EQ(draws, expected);
  }
}

TEST(ModMatrixRandom, FirstTargetsAreDrawnAtEachWrapInSlotOrder) {
  // At a 100 Hz sample rate and a 50 Hz rate the phase wraps at every second tick; at each wrap
  // slot 0 (S&H) draws before slot 1 (Random, which glides 1% of the way per tick).
  const float t1 = Target(41), t2 = Target(18467), t3 = Target(6334), t4 = Target(26500);
  // Random starts at 0 and moves 1% of the remaining distance to its target each tick, so after
  // the first wrap it reads 0.01 × t2.
  const float r2 = t2 * 0.01f;
  const float r3 = r2 + (t2 - r2) * 0.01f;
  struct Row {
    const char* label;
    float sampleHold;
    float random;
  };
  const Row rows[] = {
      {"tick 1: before the first wrap both are 0", 0.0f, 0.0f},
      {"tick 2: first wrap", t1, r2},
      {"tick 3: S&H holds, Random glides on", t1, r3},
      {"tick 4: second wrap draws the next two", t3, r3 + (t4 - r3) * 0.01f},
  };
  std::vector<std::pair<float, float>> got;
  // Outputs are collected inside the worker thread and only compared after it joins, keeping the
  // assertions and traces on the test's own thread.
  InFreshThread([&] {
    ModMatrix matrix;
    matrix.Reset(100.0f);
    Load(matrix, 0, {.source = kModSourceLFO, .rate = 50, .shape = kLFOSampleHold});
    Load(matrix, 1, {.source = kModSourceLFO, .rate = 50, .shape = kLFORandom});
    for (int i = 0; i < 4; ++i) {
      matrix.Advance(1);
      got.emplace_back(matrix.sourceOutputs[0], matrix.sourceOutputs[1]);
    }
  });
  ASSERT_EQ(got.size(), std::size(rows));
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(rows[i].label);
    EXPECT_FLOAT_EQ(got[i].first, rows[i].sampleHold);
    EXPECT_FLOAT_EQ(got[i].second, rows[i].random);
  }
}

TEST(ModMatrixRandom, AChunkAdvancesAsItsFramesOneByOne) {
  // Two drawing LFOs wrapping at different frames, two smoothed Randoms, a sine and an envelope:
  // advanced a chunk at a time they must draw in the same order and end where single frames do.
  std::vector<int> chunks;
  // Every third chunk is a full 64-frame block; the others range over 1 to 300 frames (k = 1 gives
  // 38, k = 2 gives 75), so chunk boundaries land at many different points in the LFO and envelope
  // cycles.
  for (int k = 0; k < 200; ++k) chunks.push_back(k % 3 == 0 ? 64 : 1 + (k * 37) % 300);
  const auto run = [&](bool frameByFrame) {
    std::vector<std::array<float, kModSlotCount>> outputs;
    // Each run takes a fresh thread so that both start the same random sequence; otherwise the
    // second run would see later draws.
    InFreshThread([&] {
      ModMatrix matrix;
      matrix.Reset(48000.0f);
      Load(matrix, 0, {.source = kModSourceLFO, .rate = 37, .shape = kLFOSampleHold});
      Load(matrix, 1, {.source = kModSourceLFO, .rate = 50, .shape = kLFORandom});
      Load(matrix, 2, {.source = kModSourceEnvelope, .attack = 0.001});
      Load(matrix, 3, {.source = kModSourceLFO, .rate = 11, .shape = kLFOSine});
      Load(matrix, 4, {.source = kModSourceLFO, .rate = 23, .shape = kLFORandom});
      matrix.NoteOn(100);
      for (int frames : chunks) {
        if (frameByFrame) {
          for (int f = 0; f < frames; ++f) matrix.Advance(1);
        } else {
          matrix.Advance(frames);
        }
        outputs.push_back(matrix.sourceOutputs);
      }
    });
    return outputs;
  };
  const auto single = run(true);
  const auto chunked = run(false);
  ASSERT_EQ(single.size(), chunked.size());
  // The comparison is exact, not approximate: a chunked Advance must perform the same float
  // operations in the same order as single frames.
  for (size_t i = 0; i < single.size(); ++i) ASSERT_EQ(single[i], chunked[i]) << "after chunk " << i;
}

TEST_F(ModMatrixTest, RetriggerRestartsThePhaseAtNoteOn) {
  struct Row {
    const char* label;
    SlotSpec slot;
    bool restarts;
    float value;  // after the note-on and one tick
    float tolerance;
  };
  const Row rows[] = {
      {"sine restarts near 0", {.source = kModSourceLFO, .shape = kLFOSine, .retrigger = 1}, true, 0.0f, 1e-3f},
      {"saw restarts near -1", {.source = kModSourceLFO, .shape = kLFOSaw, .retrigger = 1}, true, -1.0f, 1e-3f},
      {"triangle restarts near -1", {.source = kModSourceLFO, .shape = kLFOTriangle, .retrigger = 1}, true, -1.0f,
       1e-3f},
      {"square restarts at 1", {.source = kModSourceLFO, .shape = kLFOSquare, .retrigger = 1}, true, 1.0f, 0.0f},
      {"without retrigger the phase runs on", {.source = kModSourceLFO, .shape = kLFOSaw}, false, -0.5f, 1e-3f},
  };
  // Each tick advances the phase by rate / sample rate, here 1 Hz / 48000.
  const float step = 1.0f / 48000.0f;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    ModMatrix matrix;
    matrix.Reset(48000.0f);
    Load(matrix, 0, row.slot);
    // 12000 ticks at the default 1 Hz put the phase at 0.25, so a free-running saw reads 2 × 0.25
    // - 1 = -0.5 after the note.
    Ticks(matrix, 12000);
    const float before = matrix.lfos[0].phase;
    matrix.NoteOn(64);
    matrix.Advance(1);
    // With retrigger on, the note-on zeroes the phase and the single tick adds one step; without
    // it, the step is added to the old phase.
    EXPECT_FLOAT_EQ(matrix.lfos[0].phase, row.restarts ? step : before + step);
    EXPECT_NEAR(matrix.sourceOutputs[0], row.value, row.tolerance);
  }
}

TEST_F(ModMatrixTest, SourcesOtherThanTheirOwnHoldLFOAndEnvelope) {
  Load(m, 0, {.source = kModSourceLFO, .retrigger = 1});
  Ticks(m, 12000);
  const float phase = m.lfos[0].phase;
  // The slot keeps its retrigger flag but now has a macro source, so neither the note-on nor the
  // ticks may touch its LFO phase or start its envelope.
  Load(m, 0, {.source = kModSourceMacro, .retrigger = 1});
  m.NoteOn(64);
  Ticks(m, 100);
  EXPECT_EQ(m.lfos[0].phase, phase);
  EXPECT_EQ(m.envelopes[0].stage, kEnvIdle);
}

TEST_F(ModMatrixTest, LoadingClampsTheWorkingCopiesAndKeepsRunningState) {
  Load(m, 0, {.source = kModSourceLFO});
  Ticks(m, 1000);
  const float phase = m.lfos[0].phase;
  // Every value here lies outside its range. The working copies clamp rate to 0.001..50, shape to
  // the enumeration's ends, depth to 0..1, times to at least 0.001 and sustain to at most 1, while
  // the stored slot values stay raw.
  Load(m, 0, {.source = kModSourceLFO, .rate = 100, .shape = 9, .depth = 2, .attack = 0, .decay = -1,
              .sustain = 1.5, .release = 0});
  EXPECT_EQ(m.lfos[0].phase, phase);
  EXPECT_FLOAT_EQ(m.lfos[0].rate, 50.0f);
  EXPECT_EQ(m.lfos[0].shape, kLFOSampleHold);
  EXPECT_FLOAT_EQ(m.lfos[0].depth, 1.0f);
  EXPECT_FLOAT_EQ(m.envelopes[0].attack, 0.001f);
  EXPECT_FLOAT_EQ(m.envelopes[0].decay, 0.001f);
  EXPECT_FLOAT_EQ(m.envelopes[0].release, 0.001f);
  EXPECT_FLOAT_EQ(m.envelopes[0].sustain, 1.0f);
  // The slot itself keeps what was set.
  EXPECT_EQ(m.slots[0].lfoShape, 9);
  EXPECT_FLOAT_EQ(m.slots[0].lfoRate, 100.0f);
  EXPECT_FLOAT_EQ(m.slots[0].sustain, 1.5f);

  // The low ends: rate 0 clamps to 0.001, a negative shape to the first shape, and negative depth
  // to 0.
  Load(m, 0, {.source = kModSourceLFO, .rate = 0, .shape = -3, .depth = -1});
  EXPECT_FLOAT_EQ(m.lfos[0].rate, 0.001f);
  EXPECT_EQ(m.lfos[0].shape, kLFOSine);
  EXPECT_FLOAT_EQ(m.lfos[0].depth, 0.0f);
}

TEST_F(ModMatrixTest, ResetClearsRunningStateButKeepsSlots) {
  Load(m, 0, {.source = kModSourceLFO, .dest = kFM, .amount = 1, .rate = 2});
  Load(m, 1, {.source = kModSourceVelocity, .dest = kDamping, .amount = 0.5});
  Load(m, 2, {.source = kModSourceEnvelope});
  m.NoteOn(127);
  Ticks(m, 5000);
  // The reset changes the sample rate mid-note. It must clear the LFO phase, the envelopes and the
  // last velocity, while keeping the slots and the LFO's rate in hertz.
  m.Reset(44100.0f);
  EXPECT_EQ(m.lfos[0].phase, 0.0f);
  EXPECT_EQ(m.envelopes[2].stage, kEnvIdle);
  EXPECT_EQ(m.envelopes[2].level, 0.0f);
  EXPECT_EQ(m.lfos[0].sampleRate, 44100.0f);
  EXPECT_FLOAT_EQ(m.lfos[0].rate, 2.0f);
  m.Advance(1);
  EXPECT_FLOAT_EQ(m.Sum(kDamping), -0.5f);  // velocity is back to 0
  // One tick at 2 Hz and 44.1 kHz advances the phase by 2/44100, which shows the new sample rate
  // is used.
  EXPECT_NEAR(m.lfos[0].phase, 2.0f / 44100.0f, 1e-7f);
}

TEST_F(ModMatrixTest, EverySourceShapeAndCurveStaysFiniteAndBounded) {
  // The loop bounds rely on each enumeration being contiguous from its first to its last named
  // value.
  for (int source = kModSourceOff; source <= kModSourcePressure; ++source) {
    for (int shape = kLFOSine; shape <= kLFOSampleHold; ++shape) {
      for (int curve = kCurveLinear; curve <= kCurveBipolar; ++curve) {
        ModMatrix matrix;
        matrix.Reset(48000.0f);
        Load(matrix, 0, {.source = static_cast<double>(source), .dest = kFM, .amount = 1, .curve = double(curve),
                         .rate = 3, .shape = static_cast<double>(shape), .attack = 0.001, .decay = 0.001,
                         .release = 0.001});
        for (int i = 0; i < 2000; ++i) {
          // Notes land every 500 ticks with varying velocity (1, 121, 112, 104) and note-offs
          // midway between them, so short envelopes cycle through every stage.
          if (i % 500 == 0) matrix.NoteOn(1 + i % 127);
          if (i % 500 == 250) matrix.ReleaseEnvelopes();
          matrix.Advance(1);
          const float sum = matrix.Sum(kFM);
          // A single slot with amount 1 must stay within ±1 for every combination of source, shape
          // and curve.
          ASSERT_TRUE(std::isfinite(sum) && std::fabs(sum) <= 1.0f)
              << "source " << source << " shape " << shape << " curve " << curve << " sum " << sum;
        }
      }
    }
  }
}

TEST_F(ModMatrixTest, AudioThreadCallsDoNotAllocate) {
  for (int slot = 0; slot < kModSlotCount; ++slot) {
    // Every slot gets a distinct source and shape with sync on, so SetTempo and Advance touch
    // every code path that might allocate.
    Load(m, slot, {.source = static_cast<double>(1 + slot), .dest = kStructure, .amount = 0.5, .curve = 5,
                   .shape = static_cast<double>(slot), .sync = 1});
  }
  // The counter starts after loading, so only calls made per audio block are measured.
  AllocationCounter counter;
  m.SetTempo(120.0f);
  m.NoteOn(90);
  m.Advance(4096);
  // The volatile store keeps the Sum call from being optimised away.
  volatile float sink = m.Sum(kStructure);
  m.ReleaseEnvelopes();
  (void)sink;
  EXPECT_EQ(counter.Count(), 0u);
}

} // namespace
} // namespace orvelle::test
