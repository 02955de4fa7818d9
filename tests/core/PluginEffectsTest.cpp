// The delay and the reverb heard through the whole instrument: a self-oscillating delay settles
// within full scale, and an effect whose mix comes back up from 0 starts from what it hears now.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <span>
#include <utility>

#include "tests/support/AllocationCounter.h"
#include "tests/support/AudioAnalysis.h"
#include "tests/support/PluginRenderer.h"

namespace orvelle::test {
namespace {

constexpr int kRate = 48000;

std::span<const float> Window(const std::vector<float>& x, size_t from, size_t count) {
  return std::span<const float>(x).subspan(from, count);
}

// Delay Feedback above about 79 % makes the loop gain exceed 1: whatever the routing, tone and
// saturation, the oscillation must level off at or below full scale, and keep sounding.
TEST(PluginEffects, DelaySelfOscillationSettlesWithinFullScale) {
  struct Row {
    const char* label;
    EDelayMode mode;
    double tone, saturation, timeMs;
  };
  const Row rows[] = {
      {"dual", kDelayDual, 0, 0, 375},
      {"pingpong", kDelayPingPong, 0, 0, 375},
      {"single", kDelaySingle, 0, 0, 375},
      {"cascade", kDelayCascade, 0, 0, 375},
      {"pingpong, darkest tone", kDelayPingPong, -100, 0, 1200},
      {"cascade, brightest tone", kDelayCascade, 100, 0, 90},
      {"dual, full saturation", kDelayDual, 0, 100, 375},
      {"single, bright and saturated", kDelaySingle, 100, 100, 20},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    PluginRenderer r;
    r.Set(kPolyphony, 2);
    r.Set(kDelayMode, row.mode);
    r.Set(kDelayFeedback, 110);
    r.Set(kDelayTone, row.tone);
    r.Set(kDelaySaturation, row.saturation);
    r.Set(kDelayTimeL, row.timeMs);
    r.Set(kDelayLinkLR, 0);
    r.Set(kDelayTimeR, row.timeMs * 0.7);
    r.Set(kDelayMix, 100);
    for (int note : {48, 55, 60, 67}) r.NoteOn(note, 127);
    r.Render(60 * kRate);

    EXPECT_TRUE(r.AllFinite());
    // Settled: the last half minute, well after the oscillation has built up.
    const size_t settled = 30 * kRate;
    const size_t rest = r.Left().size() - settled;
    EXPECT_LE(Peak(Window(r.Left(), settled, rest)), 1.0);
    EXPECT_LE(Peak(Window(r.Right(), settled, rest)), 1.0);
    // Still oscillating, not choked: the loop keeps a clearly audible level.
    EXPECT_GT(Rms(Window(r.Left(), r.Left().size() - kRate, kRate)) + Rms(Window(r.Right(), r.Right().size() - kRate, kRate)),
              0.05);
  }
}

// A mix taken to 0 while the effect is full of sound, a long silence, then the mix back up: the
// effect plays nothing of what it held before, and the next note goes through it as through an
// effect that was on all along.
TEST(PluginEffects, TurningAMixUpAfterSilenceStartsClean) {
  struct Row {
    const char* label;
    int mixParam;
    int reverbMode;
  };
  const Row rows[] = {
      {"delay", kDelayMix, kReverbMisty},
      {"misty", kReverbMix, kReverbMisty},
      {"cloudy", kReverbMix, kReverbCloudy},
      {"stormy", kReverbMix, kReverbStormy},
  };
  constexpr double kMix = 40;
  constexpr int kNote = 60;
  const auto setUp = [](PluginRenderer& r, int reverbMode) {
    r.Set(kReverbMode, reverbMode);
    r.Set(kReverbSize, 1.0);
    r.Set(kDelayFeedback, 60);
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    PluginRenderer r;
    setUp(r, row.reverbMode);
    r.Set(row.mixParam, kMix);
    r.NoteOn(kNote, 127);
    r.Render(kRate);
    r.Set(row.mixParam, 0);
    r.Render(kRate / 2);  // the note still rings into the muted effect
    r.NoteOff(kNote);
    r.Render(30 * kRate);
    const size_t turnedUp = r.Left().size();
    const double residual = Peak(Window(r.Left(), turnedUp - kRate / 10, kRate / 10));
    ASSERT_LT(residual, 1e-4) << "the voice has not died away";

    r.Set(row.mixParam, kMix);
    r.Render(kRate);
    // Whatever the effect held 30 s ago would sound here.
    EXPECT_LT(Peak(Window(r.Left(), turnedUp, kRate)), 1e-3);
    EXPECT_LT(Peak(Window(r.Right(), turnedUp, kRate)), 1e-3);

    // The next note, against an instrument whose effect was up through the same silence.
    PluginRenderer reference;
    setUp(reference, row.reverbMode);
    reference.Set(row.mixParam, kMix);
    reference.Render(static_cast<int>(turnedUp) + kRate);
    const size_t noteAt = r.Left().size();
    r.NoteOn(kNote, 127);
    reference.NoteOn(kNote, 127);
    r.Render(2 * kRate);
    reference.Render(2 * kRate);
    ASSERT_EQ(reference.Left().size(), r.Left().size());
    // Two windows: the onset, and the effect's own contribution a second later. The voices draw
    // on one random generator per process, so the two notes differ slightly: 15 %.
    for (const auto& [from, count] : {std::pair{noteAt, size_t{kRate / 10}}, std::pair{noteAt + kRate, size_t{kRate}}}) {
      const double got = Rms(Window(r.Left(), from, count)) + Rms(Window(r.Right(), from, count));
      const double want = Rms(Window(reference.Left(), from, count)) + Rms(Window(reference.Right(), from, count));
      ASSERT_GT(want, 1e-3);
      EXPECT_NEAR(got / want, 1.0, 0.15) << "window at " << from - noteAt;
    }
  }
}

// Restarted effects empty every line (the delay's 2.5 s lines, the pre-delay, each reverb's) at
// every rate. Two instruments play the same notes while their effects hold different sound (other
// delay times and feedback, so every delay and reverb line differs); both effects rest, take the
// same settings and are mixed in again: from the restart on the two sound exactly alike, through
// long reads into cells written before the rest and on after the lines were written through again.
TEST(PluginEffects, RestartedEffectsHoldNothingOfTheirPastAtEveryRate) {
  struct Row {
    double rate;
    EDelayMode delayMode;
    int reverbMode;
  };
  const Row rows[] = {{44100, kDelayDual, kReverbCloudy},
                      {48000, kDelayPingPong, kReverbStormy},
                      {96000, kDelaySingle, kReverbMisty},
                      {192000, kDelayCascade, kReverbMisty}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.rate);
    const auto frames = [&row](double seconds) { return static_cast<int>(seconds * row.rate); };
    size_t restart = 0;
    const auto play = [&](double pastTimeMs, double pastFeedback) {
      auto r = std::make_unique<PluginRenderer>(row.rate);
      r->Set(kDelayMode, row.delayMode);
      r->Set(kDelayLinkLR, 0);
      r->Set(kDelayTimeL, pastTimeMs);
      r->Set(kDelayTimeR, pastTimeMs * 0.6);
      r->Set(kDelayFeedback, pastFeedback);
      r->Set(kReverbMode, row.reverbMode);
      r->Set(kReverbPreDelay, 200);
      for (int mix : {kDelayMix, kReverbMix}) r->Set(mix, 40);
      r->NoteOn(60, 127);
      r->Render(frames(3.0));  // the delay lines written past their length
      for (int mix : {kDelayMix, kReverbMix}) r->Set(mix, 0);
      r->Set(kDelayTimeL, 2000);
      r->Set(kDelayTimeR, 1900);
      r->Set(kDelayFeedback, 70);
      r->Render(frames(0.5));  // the delay's mix smoother comes to rest
      for (int mix : {kDelayMix, kReverbMix}) r->Set(mix, 40);
      restart = r->Left().size();
      r->NoteOn(67, 127);
      r->Render(frames(3.0));
      return r;
    };
    const auto a = play(2000, 70);
    const auto b = play(650, 30);
    ASSERT_FALSE(std::equal(a->Left().begin(), a->Left().begin() + static_cast<std::ptrdiff_t>(restart),
                            b->Left().begin()))
        << "the effects held the same sound";
    for (const auto& [x, y] : {std::pair{&a->Left(), &b->Left()}, std::pair{&a->Right(), &b->Right()}}) {
      ASSERT_EQ(x->size(), y->size());
      const auto differ = std::mismatch(x->begin() + static_cast<std::ptrdiff_t>(restart), x->end(),
                                        y->begin() + static_cast<std::ptrdiff_t>(restart));
      EXPECT_TRUE(differ.first == x->end()) << "first difference "
                                            << (differ.first - x->begin()) - static_cast<std::ptrdiff_t>(restart)
                                            << " frames after the restart";
    }
  }
}

// Effects that come to rest at mix 0 and start again (clearing their lines, resetting their
// algorithms, filling their lines and the pre-delay afresh, and again before the last clear's
// work is done) do it without allocating, in every reverb mode.
TEST(PluginEffects, RestingAndRestartingEffectsAllocateNothing) {
  PluginRenderer r;
  OrvellePlugin& p = r.Plugin();
  double left[64], right[64];
  double* outputs[2] = {left, right};
  const auto set = [&](int param, double value) {
    p.GetParam(param)->Set(value);
    p.OnParamChange(param);
  };
  const auto render = [&](int blocks) {
    for (int b = 0; b < blocks; ++b) p.ProcessHostBlock(nullptr, outputs, 64);
  };
  set(kReverbPreDelay, 30);
  p.PushMidiFromDevice(kit::IMidiMsg::NoteOn(60, 100));
  render(1);

  AllocationCounter counter;
  for (int mode : {kReverbMisty, kReverbCloudy, kReverbStormy}) {
    set(kReverbMode, mode);
    set(kDelayMix, 40);
    set(kReverbMix, 40);
    render(1);
    set(kReverbMix, 0);
    render(1);
    set(kReverbMix, 40);
    render(40);
    set(kDelayMix, 0);
    set(kReverbMix, 0);
    render(300);  // the delay's 20 ms mix smoother comes to rest within about 230 blocks
  }
  EXPECT_EQ(counter.Count(), 0u);
}

} // namespace
} // namespace orvelle::test
