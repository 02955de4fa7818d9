// The delay engine's own behaviour, rendered through the real lines: routings, the held loop,
// time changes by glide or crossfade, runaway feedback, bad input, and no allocation while
// running. The effects section sets it up exactly as the plug-in does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

#include "params/ParamTypes.h"
#include "effects/FXSection.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/AudioAnalysis.h"
#include "tests/support/TestSignals.h"

namespace orvelle::test {
namespace {

// The delay after a DSP reset: tone neutral, no drive, the given routing, feedback and left time
// (right time linked), lines clear and times settled. Renders the wet output only.
struct DelayRig {
  FXSection fx;
  double sampleRate;

  DelayRig(float rate, EDelayMode mode, double timeMs, double feedbackPercent) : sampleRate(rate) {
    fx.Init(rate);
    fx.SetDelayTone(0.0);
    fx.SetDelayFeedback(feedbackPercent);
    fx.Delay().SetDrive(0.0);
    fx.Delay().SetMode(mode);
    fx.SetDelayTimeL(timeMs);
    fx.ResetDelay();
  }

  StereoDelay& delay() { return fx.Delay(); }

  template <typename Source> Stereo Render(int frames, Source source) {
    Stereo out;
    out.left.reserve(static_cast<size_t>(frames));
    out.right.reserve(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
      const auto [l, r] = source(i);
      fx.ApplyPendingTimes();
      const DelayFrame y = fx.Delay().Process(l, r);
      out.left.push_back(static_cast<float>(y.left));
      out.right.push_back(static_cast<float>(y.right));
    }
    return out;
  }

  Stereo RenderSilence(int frames) {
    return Render(frames, [](int) { return std::pair{0.0, 0.0}; });
  }
};

// Reproducible white noise in -amplitude..amplitude.
struct Noise {
  uint32_t state;
  double operator()(double amplitude) {
    state = state * 1664525u + 1013904223u;
    return amplitude * (static_cast<double>(state >> 8) / 8388608.0 - 1.0);
  }
};

// Largest magnitude within ±halfWidth frames of a frame.
double PeakAround(const std::vector<float>& y, long frame, long halfWidth = 8) {
  const long from = std::max(0L, frame - halfWidth);
  const long to = std::min(static_cast<long>(y.size()), frame + halfWidth + 1);
  return Peak(std::span<const float>(y).subspan(static_cast<size_t>(from), static_cast<size_t>(to - from)));
}

TEST(StereoDelay, PingPongAlternatesSides) {
  // Left time 100 ms, right 150 ms, an impulse on the left only: left at 100, 350, 600 ms,
  // right at 250, 500 ms; each round trip scales by twice the stage-1 gain.
  DelayRig rig(48000.0f, kDelayPingPong, 100.0, 50.0);
  rig.fx.SetDelayLink(0.0);
  rig.fx.SetDelayTimeR(150.0);
  rig.fx.ResetDelay();
  const Stereo y = rig.Render(30000, [](int i) { return std::pair{i == 0 ? 0.1 : 0.0, 0.0}; });

  DelayRig single(48000.0f, kDelaySingle, 100.0, 0.0);
  const Stereo s = single.Render(6000, [](int i) { return std::pair{i == 0 ? 0.1 : 0.0, 0.0}; });
  const double fullInputEcho = PeakAround(s.left, 4800);

  const double first = PeakAround(y.left, 4800);
  EXPECT_NEAR(first, 0.5 * fullInputEcho, 0.01 * fullInputEcho) << "the left input enters at half level";
  const double roundTrip = 2.0 * 0.2; // 2 × (0.5 / 1.25)² × 1.25
  struct Echo {
    long frame;
    bool onLeft;
    double level; // relative to the first echo
  };
  const Echo echoes[] = {{4800, true, 1.0}, {12000, false, 1.0}, {16800, true, roundTrip},
                         {24000, false, roundTrip}, {28800, true, roundTrip * roundTrip}};
  for (const Echo& e : echoes) {
    SCOPED_TRACE(e.frame);
    const std::vector<float>& heard = e.onLeft ? y.left : y.right;
    const std::vector<float>& quiet = e.onLeft ? y.right : y.left;
    // An impulse loses a little of its peak to the 20 kHz low-pass on every pass.
    EXPECT_NEAR(PeakAround(heard, e.frame) / first, e.level, 0.06 * e.level);
    EXPECT_LT(PeakAround(quiet, e.frame) / first, 0.01);
  }
}

TEST(StereoDelay, SingleRoutingIgnoresTheRightInput) {
  DelayRig rig(48000.0f, kDelaySingle, 20.0, 50.0);
  const Stereo rightOnly = rig.Render(4000, [](int i) { return std::pair{0.0, i < 200 ? 0.5 : 0.0}; });
  EXPECT_EQ(Peak(rightOnly.left), 0.0);
  EXPECT_EQ(Peak(rightOnly.right), 0.0);
  const Stereo leftOnly = rig.Render(4000, [](int i) { return std::pair{i < 200 ? 0.5 : 0.0, 0.0}; });
  EXPECT_GT(Peak(leftOnly.left), 0.1);
  EXPECT_EQ(leftOnly.left, leftOnly.right);
}

// With Delay Loop on, each routing replays its last delay time of audio forever, whatever comes in.
TEST(StereoDelay, HeldLoopRepeatsOnePeriodExactly) {
  struct Row {
    const char* label;
    float rate;
    EDelayMode mode;
    int period; // frames: 100 ms
  };
  const Row rows[] = {{"dual 48k", 48000, kDelayDual, 4800},         {"pingpong 48k", 48000, kDelayPingPong, 4800},
                      {"single 48k", 48000, kDelaySingle, 4800},     {"cascade 48k", 48000, kDelayCascade, 4800},
                      {"pingpong 44.1k", 44100, kDelayPingPong, 4410}, {"dual 44.1k", 44100, kDelayDual, 4410}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    DelayRig rig(row.rate, row.mode, 100.0, 40.0);
    Noise noise{7};
    auto noisy = [&](int) {
      const double l = noise(0.5);
      return std::pair{l, noise(0.5)};
    };
    rig.Render(3 * row.period, noisy);
    rig.delay().SetLoop(1.0);
    rig.Render(10 * row.period, noisy); // the 5 ms ramp, then the 20 Hz high-pass settles
    const Stereo y = rig.Render(5 * row.period, noisy);
    for (const std::vector<float>* side : {&y.left, &y.right}) {
      ASSERT_GT(Rms(*side), 0.05);
      double worst = 0.0;
      for (size_t i = static_cast<size_t>(row.period); i < side->size(); ++i)
        worst = std::max(worst, std::fabs(static_cast<double>((*side)[i]) - (*side)[i - static_cast<size_t>(row.period)]));
      EXPECT_LT(worst, 1e-6); // float rounding of the rendered output
    }
  }
}

// A sine through a changing delay: a tape-style glide bends the pitch while the time moves; a
// crossfade between reads keeps it (110 ms − 100 ms is five whole cycles of 500 Hz, so the two
// reads are in phase).
TEST(StereoDelay, TapeGlideBendsPitchAndFadeKeepsIt) {
  struct Row {
    const char* label;
    double timeMode;
    double lowHz, highHz; // pitch over the 25 ms after the change
  };
  // Tape: the delay grows by 480 frames with a 50 ms time constant, so the read slows to
  // 1 − 0.2 e^(−t/50 ms) of real time: about 400 Hz at the change, 441 Hz 25 ms later.
  const Row rows[] = {{"tape", 0.0, 395.0, 450.0}, {"fade", 1.0, 497.5, 502.5}};
  constexpr float kRate = 48000.0f;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    DelayRig rig(kRate, kDelaySingle, 100.0, 0.0);
    rig.delay().SetTimeMode(row.timeMode);
    int n = 0;
    auto sine = [&](int) {
      const double v = 0.1 * std::sin(2.0 * std::numbers::pi * 500.0 * n++ / kRate);
      return std::pair{v, v};
    };
    rig.Render(24000, sine);
    rig.fx.SetDelayTimeL(110.0);
    const Stereo during = rig.Render(1200, sine);
    EXPECT_GE(EstimatePitchHz(during.left, kRate, 200.0, 1000.0), row.lowHz);
    EXPECT_LE(EstimatePitchHz(during.left, kRate, 200.0, 1000.0), row.highHz);
    rig.Render(48000, sine);
    const Stereo after = rig.Render(4800, sine);
    EXPECT_NEAR(EstimatePitchHz(after.left, kRate, 200.0, 1000.0), 500.0, 0.5);
  }
}

// In fade mode an echo during a crossfade is heard at the old time with the cosine weight and
// at the new time with the sine weight; a change made during the crossfade is a jump at its end.
TEST(StereoDelay, FadeCrossfadesBetweenOldAndNewTimes) {
  constexpr float kRate = 48000.0f;
  DelayRig reference(kRate, kDelaySingle, 100.0, 0.0);
  const Stereo ref = reference.Render(5000, [](int i) { return std::pair{i == 0 ? 0.1 : 0.0, 0.0}; });
  const double echo = PeakAround(ref.left, 4800);

  DelayRig rig(kRate, kDelaySingle, 100.0, 0.0);
  rig.delay().SetTimeMode(1.0);
  rig.fx.ResetDelay();
  std::vector<float> y;
  for (int i = 0; i < 7000; ++i) {
    if (i == 4560) rig.fx.SetDelayTimeL(102.0); // 4896 frames; the 480-frame crossfade ends at 5039
    if (i == 4660) rig.fx.SetDelayTimeL(104.0); // 4992 frames, taken over when the crossfade ends
    const double in = (i == 0 || i == 1000) ? 0.1 : 0.0;
    rig.fx.ApplyPendingTimes();
    y.push_back(static_cast<float>(rig.delay().Process(in, 0.0).left));
  }
  const double quarter = std::numbers::pi * 0.5;
  struct Heard {
    const char* label;
    long frame;
    double weight;
  };
  const Heard heard[] = {
      {"old time, progress 241/480", 4800, std::cos(241.0 / 480.0 * quarter)},
      {"new time, progress 337/480", 4896, std::sin(337.0 / 480.0 * quarter)},
      {"second impulse after the jump", 1000 + 4992, 1.0},
      {"second impulse at the crossfade's time", 1000 + 4896, 0.0},
      {"second impulse at the first time", 1000 + 4800, 0.0},
  };
  for (const Heard& h : heard) {
    SCOPED_TRACE(h.label);
    EXPECT_NEAR(PeakAround(y, h.frame, 6) / echo, h.weight, 0.02);
  }
}

// Switching from fade to tape in the middle of a crossfade must not leave the time frozen
// between the two reads: later time changes still arrive.
TEST(StereoDelay, SwitchingTimeModeDuringACrossfadeEndsIt) {
  constexpr float kRate = 48000.0f;
  DelayRig rig(kRate, kDelaySingle, 100.0, 0.0);
  rig.delay().SetTimeMode(1.0);
  rig.fx.ResetDelay();
  rig.fx.SetDelayTimeL(150.0);
  rig.RenderSilence(96);
  rig.delay().SetTimeMode(0.0);
  rig.RenderSilence(480);
  rig.fx.SetDelayTimeL(200.0);
  rig.RenderSilence(48000); // twenty glide time constants
  const Stereo y = rig.Render(10000, [](int i) { return std::pair{i == 0 ? 0.1 : 0.0, 0.0}; });
  const double echo = Peak(y.left);
  ASSERT_GT(echo, 0.05);
  EXPECT_NEAR(FirstAbove(y.left, static_cast<float>(0.5 * echo)), 9600, 1.5);
  EXPECT_LT(PeakAround(y.left, 4800), 0.01 * echo);
  EXPECT_LT(PeakAround(y.left, 7200), 0.01 * echo);
}

// Maximum feedback drives the loop gain to 1.94: the loop self-oscillates, but the bound on
// what is written back holds it at a fixed level for a minute of audio.
TEST(StereoDelay, MaximumFeedbackStaysBoundedForAMinute) {
  // Lines are bounded to ±2, a Hermite read weighs its four samples by at most 1.25 in sum, and
  // the output filter's impulse response sums to at most 2 in magnitude per section.
  constexpr double kBound = 2.0 * 1.25 * 2.0 * 2.0;
  constexpr float kRate = 48000.0f;
  const EDelayMode modes[] = {kDelayDual, kDelayPingPong, kDelaySingle, kDelayCascade};
  for (const EDelayMode mode : modes) {
    SCOPED_TRACE(static_cast<int>(mode));
    DelayRig rig(kRate, mode, 375.0, 110.0);
    Noise noise{11};
    bool finite = true;
    double peak = 0.0, lastSecondEnergy = 0.0;
    const int frames = 60 * static_cast<int>(kRate);
    for (int i = 0; i < frames; ++i) {
      const double in = i < static_cast<int>(kRate) ? noise(1.0) : 0.0;
      const DelayFrame y = rig.delay().Process(in, -in);
      finite = finite && std::isfinite(y.left) && std::isfinite(y.right);
      peak = std::max({peak, std::fabs(y.left), std::fabs(y.right)});
      if (i >= frames - static_cast<int>(kRate)) lastSecondEnergy += y.left * y.left;
    }
    EXPECT_TRUE(finite);
    EXPECT_LE(peak, kBound);
    EXPECT_GT(std::sqrt(lastSecondEnergy / kRate), 0.1) << "still oscillating after 59 s without input";
  }
}

// A NaN or infinite input frame is dropped: later echoes are exactly those of a delay that never
// saw it (the input compressor keeps working, and no full-scale click is echoed).
TEST(StereoDelay, NonFiniteInputLeavesLaterEchoesUnchanged) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  struct Row {
    const char* label;
    double left, right;
  };
  const Row rows[] = {{"NaN both", kNaN, kNaN}, {"inf left", kInf, 0.0}, {"-inf right", 0.0, -kInf}};
  auto burst = [](int i) {
    const double v = (i >= 10 && i < 2410) ? 2.0 * std::sin(i * 0.13) : 0.0;
    return std::pair{v, 0.5 * v};
  };
  DelayRig clean(48000.0f, kDelayDual, 50.0, 60.0);
  const Stereo expected = clean.Render(20000, burst);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    DelayRig rig(48000.0f, kDelayDual, 50.0, 60.0);
    const Stereo y = rig.Render(20000, [&](int i) { return i == 0 ? std::pair{row.left, row.right} : burst(i); });
    EXPECT_EQ(y.left, expected.left);
    EXPECT_EQ(y.right, expected.right);
  }
}

TEST(StereoDelay, ProcessAndSettersAllocateNothing) {
  FXSection fx;
  fx.Init(48000.0f);
  size_t allocations = 0;
  double sink = 0.0;
  {
    AllocationCounter counter;
    for (int mode = 0; mode < 4; ++mode) {
      fx.Delay().SetMode(mode);
      fx.SetDelayTimeL(50.0 + mode);
      fx.SetDelayTimeR(70.0);
      fx.SetDelayFeedback(90.0);
      fx.SetDelayTone(mode * 40.0 - 60.0);
      fx.Delay().SetDrive(30.0);
      fx.SetDelayMix(50.0);
      fx.SetDelaySync(mode % 2);
      fx.SetDelayLink(mode / 2);
      fx.Delay().SetTimeMode(mode % 2);
      fx.SetTempo(100.0 + mode);
      for (int i = 0; i < 3000; ++i) {
        if (i == 1000) fx.Delay().SetLoop(1.0);
        if (i == 2000) fx.Delay().SetLoop(0.0);
        float l = std::sin(i * 0.01f);
        float r = std::cos(i * 0.01f);
        fx.Process(&l, &r, 1);
        sink += l + r;
      }
      fx.ResetDelay();
    }
    allocations = counter.Count();
  }
  EXPECT_EQ(allocations, 0u);
  EXPECT_TRUE(std::isfinite(sink));
}

} // namespace
} // namespace orvelle::test
