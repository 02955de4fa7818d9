/*
 * Tests the reverb unit by driving it through Init, SetParam and Process on stereo buffers from
 * the shared signal helpers. The Unit wrapper owns a heap-allocated ReverbUnit, initialises it at
 * a sample rate and then stores every control in a fixed order, so each render starts from a known
 * state. Most tests render the same input through two fresh units that differ in one control,
 * sample rate or call pattern. They then require either bit-identical output or bounded ratios of
 * RMS, peak or tone magnitude. The shimmer pitch curve is checked directly through
 * ShimmerSemitones.
 */
#include "effects/reverb/ReverbUnit.h"

#include "tests/support/AllocationCounter.h"
#include "tests/support/AudioAnalysis.h"
#include "tests/support/TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace orvelle::test {
namespace {

// Every control of the unit in parameter units, as the plug-in stores them.
struct Controls {
  double size = 0.5;
  double damping = 0.5;
  double preDelayMs = 0.0;
  double tone = 0.0;
  double width = 1.0;
  double modulation = 0.0; // no drift, so the Stormy tank is reproducible across units
  double mix = 100.0;
  // Held as a double because SetParam takes doubles, which lets the mode test pass fractional,
  // negative and NaN values through the same path as every other control.
  double mode = kReverbCloudy;
  double shimmer = 0.5;
  double freeze = 0.0;
};

// The unit is half a megabyte, so it lives on the heap.
struct Unit {
  // Owning the unit through unique_ptr makes Unit move-only; tests reach the unit through this
  // member to store a single control between runs.
  std::unique_ptr<ReverbUnit> unit = std::make_unique<ReverbUnit>();

  // Init runs before any control is stored, so Apply always lands on an initialised unit; the
  // pass-through test is the only one that builds a ReverbUnit without Init.
  explicit Unit(const Controls& c, float sampleRate = 48000.0f) {
    unit->Init(sampleRate);
    Apply(c);
  }

  // The DSP reset's order: Size ... Freeze.
  void Apply(const Controls& c) {
    unit->SetParam(kReverbSize, c.size);
    unit->SetParam(kReverbDamping, c.damping);
    unit->SetParam(kReverbPreDelay, c.preDelayMs);
    unit->SetParam(kReverbTone, c.tone);
    unit->SetParam(kReverbWidth, c.width);
    unit->SetParam(kReverbModulation, c.modulation);
    unit->SetParam(kReverbMix, c.mix);
    unit->SetParam(kReverbMode, c.mode);
    unit->SetParam(kReverbShimmer, c.shimmer);
    unit->SetParam(kReverbFreeze, c.freeze);
  }

  // Processes everything from frame `from` to the end in one call. Only the left channel's size is
  // read, so both channels must have the same length.
  void Run(Stereo& io, size_t from = 0) {
    unit->Process(io.left.data() + from, io.right.data() + from, static_cast<int>(io.left.size() - from));
  }

  // Takes the buffer by value, so the caller's input stays untouched and can be rendered again by
  // another unit for comparison.
  Stereo Render(Stereo io) {
    Run(io);
    return io;
  }
};

// The last `frames` samples of a channel; span::last requires frames to be no more than x.size().
std::span<const float> Tail(const std::vector<float>& x, size_t frames) {
  return std::span<const float>(x).last(frames);
}

// Index of the largest magnitude. On ties max_element keeps the first, so the earliest of equal
// peaks wins, and an empty span gives 0.
size_t PeakIndex(std::span<const float> x) {
  return static_cast<size_t>(std::max_element(x.begin(), x.end(), [](float a, float b) {
                               return std::fabs(a) < std::fabs(b);
                             }) -
                             x.begin());
}

// Any value that is neither the Misty nor the Cloudy constant is labelled Stormy; the result is
// used only in trace labels.
const char* ModeName(int mode) {
  return mode == kReverbMisty ? "Misty" : mode == kReverbCloudy ? "Cloudy" : "Stormy";
}

TEST(ReverbUnit, PassesFramesUnchangedBeforeInit) {
  auto unit = std::make_unique<ReverbUnit>();
  unit->SetParam(kReverbMix, 100.0);
  unit->SetParam(kReverbMode, kReverbCloudy);
  unit->Clear();
  for (float x : {0.5f, -1.0f, 3.0f}) {
    float left = x, right = -x;
    unit->Process(&left, &right, 1);
    EXPECT_EQ(left, x);
    EXPECT_EQ(right, -x);
  }
}

TEST(ReverbUnit, PreDelayShiftsTheOnsetBySamples) {
  // The Cloudy wet signal starts in the very frame that enters it, so the onset is the pre-delay.
  // The float glide stalls up to 500 ulps short of its target: 2 samples near 48000.
  struct Row {
    const char* label;
    float sampleRate;
    double preDelayMs;
    size_t onset;
    size_t slack;
  };
  const Row rows[] = {
      {"bypass", 48000.0f, 0.0, 0, 0},
      {"10 ms at 48 kHz", 48000.0f, 10.0, 480, 0},
      {"10 ms at 44.1 kHz", 44100.0f, 10.0, 441, 0},
      {"200 ms at 44.1 kHz", 44100.0f, 200.0, 8820, 0},
      {"125 ms at 96 kHz", 96000.0f, 125.0, 12000, 0},
      {"500 ms at 192 kHz is held to the line", 192000.0f, 500.0, 47999, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    Controls c;
    c.preDelayMs = row.preDelayMs;
    Unit unit(c, row.sampleRate);
    constexpr size_t kSettle = 20000; // the glide's time constant is 1000 frames
    // The impulse sits at frame kSettle, after the glide has settled, and 100 frames follow the
    // expected onset; for 10 ms at 44.1 kHz that is 20000 + 441 + 100 = 20541 frames.
    Stereo io = Impulse(kSettle + row.onset + 100, kSettle);
    unit.Run(io);
    EXPECT_TRUE(AllFinite(io.left));
    const size_t onset = PeakIndex(std::span<const float>(io.left).subspan(kSettle));
    // Together with the next check this pins the onset to [row.onset − slack, row.onset]; for the
    // 192 kHz row that is 47997..47999.
    EXPECT_LE(onset, row.onset);
    EXPECT_GE(onset + row.slack, row.onset);
    // Rejects a silent output, where PeakIndex would return 0 and the bypass row would pass
    // trivially.
    EXPECT_GT(std::fabs(io.left[kSettle + onset]), 1e-3f);
  }
}

TEST(ReverbUnit, LeavingThePreDelayBypassReplaysNothingStale) {
  // A short, dark Cloudy tail dies out to exact zeros while the pre-delay is bypassed.
  Controls c;
  c.size = 0.0;
  c.damping = 1.0;
  c.width = 0.0;
  c.preDelayMs = 100.0;
  Unit unit(c);
  Stereo noise = Noise(24000, 0.5f);
  unit.Run(noise);

  // A pre-delay of zero bypasses the line; whatever it held from the noise must not come back when
  // the line is used again.
  unit.unit->SetParam(kReverbPreDelay, 0.0);
  Stereo bypassed = Silence(96000);
  unit.Run(bypassed);
  // ASSERT, because the later zero checks only mean something if the tail itself has died to exact
  // zeros over its last 0.1 s.
  ASSERT_EQ(Peak(Tail(bypassed.left, 4800)), 0.0);

  // Back at 100 ms, any output now could only come from samples left in the line before the
  // bypass.
  unit.unit->SetParam(kReverbPreDelay, 100.0);
  Stereo resumed = Silence(24000);
  unit.Run(resumed);
  EXPECT_EQ(Peak(resumed.left), 0.0);
  EXPECT_EQ(Peak(resumed.right), 0.0);
}

TEST(ReverbUnit, MixIsLinearAndZeroIsExactlyDry) {
  for (int mode : {kReverbMisty, kReverbCloudy, kReverbStormy}) {
    SCOPED_TRACE(ModeName(mode));
    Controls c;
    c.mode = mode;
    const Stereo dry = Noise(4800, 0.5f);
    c.mix = 0.0;
    // A fresh unit for each mix value, so the three renders start from the same state and differ
    // only in mix.
    const Stereo outDry = Unit(c).Render(dry);
    c.mix = 100.0;
    const Stereo wet = Unit(c).Render(dry);
    c.mix = 30.0;
    const Stereo blend = Unit(c).Render(dry);

    EXPECT_EQ(outDry.left, dry.left);
    EXPECT_EQ(outDry.right, dry.right);
    // The wet render must carry real signal late in the buffer; otherwise wet could equal dry and
    // the blend check would prove nothing.
    EXPECT_GT(Rms(Tail(wet.left, 2400)), 0.01);
    for (size_t i = 0; i < dry.left.size(); ++i) {
      // Linear blend dry + (wet − dry) · mix / 100; at 30 %, a dry 0.5 and a wet 0.1 give 0.5 −
      // 0.4 · 0.3 = 0.38.
      const float expected = dry.left[i] + (wet.left[i] - dry.left[i]) * 0.3f;
      ASSERT_NEAR(blend.left[i], expected, 1e-6f) << "frame " << i;
    }
  }
}

TEST(ReverbUnit, ToneStageSwitchesOnAtOnePercent) {
  struct Row {
    const char* label;
    double tone;
    bool on;
  };
  // A tone below 1 in magnitude must leave the output identical to tone 0; 1 and beyond, in either
  // direction, must change it.
  const Row rows[] = {
      {"zero", 0.0, false},        {"half a step up", 0.5, false}, {"just under a step down", -0.99, false},
      {"one step up", 1.0, true},  {"one step down", -1.0, true},  {"full high-pass", 100.0, true},
  };
  const Stereo input = Noise(4800, 0.5f);
  const Stereo plain = Unit(Controls{}).Render(input);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    Controls c;
    c.tone = row.tone;
    const Stereo out = Unit(c).Render(input);
    // Whole vectors are compared, so a single changed sample counts as the stage being on.
    EXPECT_EQ(out.left != plain.left, row.on);
    EXPECT_EQ(out.right != plain.right, row.on);
  }
}

TEST(ReverbUnit, ToneEndsAreALowPassNear815HzAndAHighPassNear2kHz) {
  // Gain of the one-pole stage at a probe frequency: the same wet signal with and without it.
  // Expected gains of the one-pole sections: 0.97 and 0.11 (low-pass), 0.07 and 0.84 (high-pass).
  struct Row {
    const char* label;
    double tone;
    double hz;
    double minGain;
    double maxGain;
  };
  const Row rows[] = {
      {"low-pass passes 200 Hz", -100.0, 200.0, 0.9, 1.05},
      {"low-pass cuts 8 kHz", -100.0, 8000.0, 0.07, 0.16},
      {"high-pass cuts 200 Hz", 100.0, 200.0, 0.04, 0.11},
      {"high-pass passes 12 kHz", 100.0, 12000.0, 0.75, 0.95},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const Stereo input = Sine(48000, row.hz, 48000.0, 0.5f);
    const Stereo plain = Unit(Controls{}).Render(input);
    Controls c;
    c.tone = row.tone;
    const Stereo toned = Unit(c).Render(input);
    const double reference = ToneMagnitude(Tail(plain.left, 24000), 48000.0, row.hz);
    // Requires a non-negligible wet signal at the probe frequency, so the ratio below is not a
    // quotient of near-zero magnitudes.
    ASSERT_GT(reference, 1e-3 * ToneMagnitude(Tail(input.left, 24000), 48000.0, row.hz));
    // Gain is taken over the last half second, after the filters have settled, as the ratio of
    // probe-frequency magnitudes with and without the tone stage.
    const double gain = ToneMagnitude(Tail(toned.left, 24000), 48000.0, row.hz) / reference;
    EXPECT_GT(gain, row.minGain);
    EXPECT_LT(gain, row.maxGain);
  }
}

TEST(ReverbUnit, CloudyResponseIsTheSameAtEverySampleRate) {
  Controls c;
  c.size = 0.7;
  c.modulation = 0.6;
  c.damping = 0.3;
  const Stereo reference = Unit(c, 48000.0f).Render(Impulse(48000));
  EXPECT_GT(Rms(Tail(reference.left, 24000)), 1e-4);
  for (float sampleRate : {44100.0f, 96000.0f}) {
    SCOPED_TRACE(sampleRate);
    const Stereo out = Unit(c, sampleRate).Render(Impulse(48000));
    // Vector equality demands bit-identical output, so the Cloudy tank must produce the same
    // samples at 44.1 and 96 kHz as at 48 kHz, with modulation on.
    EXPECT_EQ(out.left, reference.left);
    EXPECT_EQ(out.right, reference.right);
  }
}

TEST(ReverbUnit, ControlsTakeEffectAtTheNextTickAndMixAtOnce) {
  // The refresh tick falls on every 128th frame after Init (frame indices 127, 255, ...).
  struct Row {
    const char* label;
    int param;
    double value;
    size_t storeAt;
    size_t firstChanged;
  };
  // A tone stored at frame 127 is still taken at that frame's tick, because SetParam runs before
  // that frame is processed; a size stored at 200 waits for the tick at 255.
  const Row rows[] = {
      {"tone early in the first period", kReverbTone, -60.0, 10, 127},
      {"tone right before the tick", kReverbTone, -60.0, 127, 127},
      {"size in the second period", kReverbSize, 1.0, 200, 255},
      {"mix at once", kReverbMix, 40.0, 10, 10},
  };
  const Stereo input = Noise(600, 0.5f);
  const Stereo plain = Unit(Controls{}).Render(input);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    Unit unit(Controls{});
    Stereo io = input;
    for (size_t i = 0; i < io.left.size(); ++i) {
      if (i == row.storeAt) {
        unit.unit->SetParam(row.param, row.value);
      }
      // One frame per call, so a stored control falls exactly between two frames.
      unit.unit->Process(&io.left[i], &io.right[i], 1);
    }
    // Only the left channel is searched. With no difference, mismatch returns end, giving 600,
    // which matches no row.
    const auto firstDifference = std::mismatch(io.left.begin(), io.left.end(), plain.left.begin());
    EXPECT_EQ(static_cast<size_t>(firstDifference.first - io.left.begin()), row.firstChanged);
  }
}

TEST(ReverbUnit, CallsOfAnyLengthGiveWhatSingleFramesGive) {
  // A call runs its frames in runs between refresh ticks: the ticks, controls stored between
  // calls and the recovery from an input that overflows the loops must land on the same frames
  // as with one frame per call.
  const std::vector<int> lengths = {1, 64, 200, 127, 3, 512, 129, 1000};
  for (int mode : {kReverbMisty, kReverbCloudy, kReverbStormy}) {
    SCOPED_TRACE(ModeName(mode));
    Controls c;
    c.mode = mode;
    c.preDelayMs = 10.0;
    c.tone = -40.0;
    c.shimmer = 0.8;
    Unit single(c), calls(c);
    Stereo a = Noise(4000, 0.5f);
    a.left[1700] = a.right[1700] = 3.0e38f; // finite, but left + right is not
    Stereo b = a;
    size_t at = 0;
    for (size_t k = 0; at < a.left.size(); ++k) {
      // Lengths cycle, clipped to what remains; one cycle covers 2036 frames, so 4000 frames take
      // 16 calls, the last cut to 928.
      const size_t n = std::min<size_t>(static_cast<size_t>(lengths[k % lengths.size()]), a.left.size() - at);
      // Both units get the same stores at the same frame: before call 3 at frame 265 and before
      // call 6 at frame 907.
      if (k == 3 || k == 6) {
        for (Unit* unit : {&single, &calls}) {
          unit->unit->SetParam(kReverbSize, k == 3 ? 0.8 : 0.3);
          unit->unit->SetParam(kReverbMix, k == 3 ? 60.0 : 100.0);
        }
      }
      for (size_t i = at; i < at + n; ++i) single.unit->Process(&a.left[i], &a.right[i], 1);
      calls.unit->Process(&b.left[at], &b.right[at], static_cast<int>(n));
      at += n;
    }
    // memcmp compares bits, so a sign-of-zero difference that float equality would miss still
    // fails, and identical NaNs still match.
    EXPECT_EQ(std::memcmp(a.left.data(), b.left.data(), a.left.size() * sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(a.right.data(), b.right.data(), a.right.size() * sizeof(float)), 0);
  }
}

TEST(ReverbUnit, SwitchingModeStartsTheNewAlgorithmFromSilence) {
  // Run a mode with noise, visit another mode, come back on silence: the tail heard is what the
  // reset left. The Cloudy low-pass states are not cleared, so a faint residue remains there.
  struct Row {
    int mode;
    int via;
    double maxTailRatio;
  };
  const Row rows[] = {
      {kReverbMisty, kReverbCloudy, 0.0},
      {kReverbCloudy, kReverbStormy, 0.1},
      {kReverbStormy, kReverbMisty, 0.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(ModeName(row.mode));
    Controls c;
    c.mode = row.mode;
    c.size = 0.9;
    // Both units warm up on identical noise, so the only difference is the detour through another
    // mode.
    Unit stayed(c), switched(c);
    Stereo warm = Noise(24000, 0.5f);
    Stereo warm2 = warm;
    stayed.Run(warm);
    switched.Run(warm2);

    switched.unit->SetParam(kReverbMode, row.via);
    Stereo visit = Silence(256);
    switched.Run(visit);
    switched.unit->SetParam(kReverbMode, row.mode);

    const Stereo kept = stayed.Render(Silence(24000));
    const Stereo restarted = switched.Render(Silence(24000));
    EXPECT_GT(Rms(kept.left), 1e-3);
    // A ratio of 0 demands exact silence after returning to Misty or Stormy; Cloudy may keep up to
    // a tenth of the undisturbed tail's RMS.
    EXPECT_LE(Rms(restarted.left), row.maxTailRatio * Rms(kept.left));
    EXPECT_LE(Rms(restarted.right), row.maxTailRatio * Rms(kept.right));
  }
}

TEST(ReverbUnit, ModeValueIsTruncatedAndClamped) {
  struct Row {
    const char* label;
    double value;
    int mode;
  };
  const Row rows[] = {{"1.9", 1.9, kReverbCloudy}, {"2.7", 2.7, kReverbStormy}, {"-3", -3.0, kReverbMisty},
                      {"-0.5", -0.5, kReverbMisty}, {"NaN", std::numeric_limits<double>::quiet_NaN(), kReverbMisty}};
  const Stereo input = Noise(2400, 0.5f);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    Controls c;
    c.mode = row.mode;
    const Stereo expected = Unit(c).Render(input);
    // The raw double goes through SetParam, so only the unit's own mapping decides the mode that
    // is compared with the expected render.
    c.mode = row.value;
    const Stereo out = Unit(c).Render(input);
    EXPECT_EQ(out.left, expected.left);
  }
}

TEST(ReverbUnit, FreezeStopsOnlyTheCloudyModulationAndLeavesMistyAlone) {
  struct Row {
    int mode;
    double frozenModulation; // what the frozen render is compared with
  };
  const Row rows[] = {{kReverbCloudy, 0.0}, {kReverbMisty, 0.8}};
  const Stereo input = Noise(9600, 0.5f);
  for (const Row& row : rows) {
    SCOPED_TRACE(ModeName(row.mode));
    Controls c;
    c.mode = row.mode;
    c.modulation = 0.8;
    c.freeze = 1.0;
    const Stereo frozen = Unit(c).Render(input);
    c.freeze = 0.0;
    // Frozen Cloudy must equal Cloudy with modulation 0, while frozen Misty must equal unfrozen
    // Misty at the same 0.8 modulation.
    c.modulation = row.frozenModulation;
    const Stereo expected = Unit(c).Render(input);
    EXPECT_EQ(frozen.left, expected.left);
    EXPECT_EQ(frozen.right, expected.right);
  }
}

TEST(ReverbUnit, FreezeHoldsTheStormyTail) {
  struct Row {
    const char* label;
    double freeze;
    double minHeld; // RMS of the fifth second after the input stops, relative to the first
    double maxHeld;
  };
  // Frozen, the fifth second must keep between half and twice the first second's RMS; decaying, it
  // must fall below a tenth of it.
  const Row rows[] = {{"frozen", 1.0, 0.5, 2.0}, {"decaying", 0.0, 0.0, 0.1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    Controls c;
    c.mode = kReverbStormy;
    Unit unit(c);
    Stereo warm = Noise(48000, 0.5f);
    unit.Run(warm);
    unit.unit->SetParam(kReverbFreeze, row.freeze);
    // Five seconds of silence after the freeze control is stored; seconds one and five are
    // compared by RMS.
    const Stereo tail = unit.Render(Silence(5 * 48000));
    const std::span<const float> all(tail.left);
    const double first = Rms(all.subspan(0, 48000));
    const double fifth = Rms(all.subspan(4 * 48000));
    ASSERT_GT(first, 1e-3);
    EXPECT_GE(fifth, row.minHeld * first);
    EXPECT_LE(fifth, row.maxHeld * first);
  }
}

TEST(ReverbUnit, LoudInputStaysFiniteAndBoundedForAMinute) {
  // Noise at 18 dB over full scale with every control at its loudest end. Bounded: no second
  // after the first ten peaks higher than twice the loudest of those ten.
  struct Row {
    const char* label;
    int mode;
    double shimmer;
    size_t freezeAtSecond; // 60: never
  };
  const Row rows[] = {{"Misty", kReverbMisty, 0.5, 60},
                      {"Cloudy, frozen halfway", kReverbCloudy, 0.5, 30},
                      {"Stormy with shimmer, frozen halfway", kReverbStormy, 1.0, 30}};
  constexpr size_t kSecond = 48000;
  const Stereo loud = Noise(kSecond, 8.0f);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // Positional: size 1, damping 0, pre-delay 50 ms, tone 40, width 1, modulation 1 and mix 100,
    // then the row's mode and shimmer, with freeze off until freezeAtSecond.
    Controls c{1.0, 0.0, 50.0, 40.0, 1.0, 1.0, 100.0, static_cast<double>(row.mode), row.shimmer, 0.0};
    Unit unit(c);
    double earlyPeak = 0.0, latePeak = 0.0;
    bool finite = true;
    for (size_t second = 0; second < 60; ++second) {
      if (second == row.freezeAtSecond) {
        unit.unit->SetParam(kReverbFreeze, 1.0);
      }
      Stereo io = loud;
      unit.Run(io);
      finite = finite && AllFinite(io.left) && AllFinite(io.right);
      // Seconds 0–9 raise earlyPeak and seconds 10–59 raise latePeak; a row with freezeAtSecond 60
      // is never frozen.
      double& peak = second < 10 ? earlyPeak : latePeak;
      peak = std::max({peak, Peak(io.left), Peak(io.right)});
    }
    EXPECT_TRUE(finite);
    EXPECT_GT(earlyPeak, 0.0);
    EXPECT_LE(latePeak, 2.0 * earlyPeak);
  }
}

TEST(ReverbUnit, NonFiniteInputDoesNotSilenceTheReverb) {
  const float inf = std::numeric_limits<float>::infinity();
  for (int mode : {kReverbMisty, kReverbCloudy, kReverbStormy}) {
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), inf, -inf}) {
      SCOPED_TRACE(std::string(ModeName(mode)) + " " + std::to_string(bad));
      Controls c;
      c.mode = mode;
      Unit unit(c);
      Stereo warm = Noise(4800, 0.5f);
      unit.Run(warm);
      float left = bad, right = bad;
      unit.unit->Process(&left, &right, 1);
      // After the bad frame, half a second of further noise must stay finite and its last 0.1 s
      // must still carry signal, so the frame neither poisons nor mutes the tank.
      const Stereo after = unit.Render(Noise(24000, 0.5f, 9));
      EXPECT_TRUE(AllFinite(after.left));
      EXPECT_TRUE(AllFinite(after.right));
      EXPECT_GT(Rms(Tail(after.left, 4800)), 1e-3);
    }
  }
}

TEST(ReverbUnit, OutOfRangeControlsKeepTheOutputFinite) {
  const double inf = std::numeric_limits<double>::infinity();
  const double values[] = {std::numeric_limits<double>::quiet_NaN(), inf, -inf, 1e300, -1e300, 1e6, -1e6};
  for (int mode : {kReverbMisty, kReverbCloudy, kReverbStormy}) {
    for (double value : values) {
      SCOPED_TRACE(std::string(ModeName(mode)) + " " + std::to_string(value));
      Controls c;
      c.mode = mode;
      Unit unit(c);
      // Every parameter from Size through Freeze gets the same extreme value, relying on their ids
      // being consecutive; Mode is skipped so the row's mode stays in force.
      for (int param = kReverbSize; param <= kReverbFreeze; ++param) {
        if (param != kReverbMode) {
          unit.unit->SetParam(param, value);
        }
      }
      const Stereo out = unit.Render(Noise(1024, 0.5f));
      EXPECT_TRUE(AllFinite(out.left));
      EXPECT_TRUE(AllFinite(out.right));
    }
  }
}

TEST(ReverbUnit, SettersProcessAndClearAllocateNothingAfterInit) {
  Unit unit(Controls{});
  Stereo io = Noise(512, 0.5f);
  // Counting starts after Init and the first Apply, so only the setters, Process and Clear calls
  // below are counted.
  AllocationCounter counter;
  Controls c;
  c.preDelayMs = 30.0;
  c.tone = -40.0;
  c.shimmer = 0.9;
  c.modulation = 0.5;
  // Misty comes twice, so returning to a mode already visited is covered; freeze is on only during
  // the Stormy pass.
  for (int mode : {kReverbStormy, kReverbMisty, kReverbCloudy, kReverbMisty}) {
    c.mode = mode;
    c.freeze = mode == kReverbStormy ? 1.0 : 0.0;
    unit.Apply(c);
    unit.Run(io);
  }
  unit.unit->Clear();
  unit.Run(io);
  EXPECT_EQ(counter.Count(), 0u);
}

TEST(ShimmerSemitones, FollowsTheCurveWithADeadZone) {
  struct Row {
    const char* label;
    double value;
    float semitones;
    float tolerance;
  };
  // Inputs from 0.46 to 0.54 must give exactly 0, values past 1 are held at +12, and NaN gives 0.
  const Row rows[] = {
      {"centre", 0.5, 0.0f, 0.0f},
      {"edge of the dead zone above", 0.54, 0.0f, 0.0f},
      {"edge of the dead zone below", 0.46, 0.0f, 0.0f},
      {"bottom", 0.0, -12.0f, 1e-5f},
      {"top", 1.0, 12.0f, 1e-5f},
      {"three quarters", 0.75, 2.796f, 2e-3f}, // 12 ((3 - 2c) c^2)^1.75 with c = 0.42 / 0.92
      {"one quarter", 0.25, -2.796f, 2e-3f},
      {"beyond the top", 3.0, 12.0f, 1e-5f},
      {"NaN", std::numeric_limits<double>::quiet_NaN(), 0.0f, 0.0f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_NEAR(ShimmerSemitones(row.value), row.semitones, row.tolerance);
  }
  // Just past the dead zone's upper edge, the output must already be above zero.
  EXPECT_GT(ShimmerSemitones(0.55), 0.0f);
}

} // namespace
} // namespace orvelle::test
