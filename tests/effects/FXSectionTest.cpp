// The effects section driven by parameter values: echo times (free, synced, linked) in every
// routing, the feedback law per repeat, the equal-power mix and the tone control, measured on
// rendered sound.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "params/ParamTypes.h"
#include "effects/FXSection.h"
#include "tests/support/AudioAnalysis.h"
#include "tests/support/TestSignals.h"

namespace orvelle::test {
namespace {

constexpr float kImpulse = 0.1f; // low enough that neither the input compressor nor the line bound acts

// An effects section after a DSP reset, set to one clean echo at full delay mix; the mix
// smoother has settled before any test signal is sent.
struct FxRig {
  FXSection fx;
  double sampleRate;

  FxRig(float rate, EDelayMode mode) : sampleRate(rate) {
    fx.Init(rate);
    fx.SetDelayFeedback(0.0);
    fx.SetDelayTone(0.0);
    fx.Delay().SetDrive(0.0);
    fx.Delay().SetMode(mode);
    fx.SetDelayMix(100.0);
    fx.ResetDelay();
    Silence(static_cast<int>(0.3 * rate));
  }

  void Silence(int frames) {
    Stereo io = test::Silence(static_cast<size_t>(frames));
    fx.Process(io.left.data(), io.right.data(), frames);
  }

  // frames of output for an input that is zero except where source(i) says otherwise.
  template <typename Source> Stereo Render(int frames, Source source) {
    Stereo io;
    for (int i = 0; i < frames; ++i) {
      const auto [l, r] = source(i);
      io.left.push_back(static_cast<float>(l));
      io.right.push_back(static_cast<float>(r));
    }
    fx.Process(io.left.data(), io.right.data(), frames);
    return io;
  }

  Stereo RenderImpulse(int frames, bool left, bool right) {
    return Render(frames, [&](int i) {
      const double v = i == 0 ? kImpulse : 0.0;
      return std::pair{left ? v : 0.0, right ? v : 0.0};
    });
  }
};

// Frame of a lone echo: where it first reaches half its peak.
long EchoFrame(const std::vector<float>& y) { return FirstAbove(y, static_cast<float>(0.5 * Peak(y))); }

TEST(FXSection, EchoTimesFollowFreeSyncedAndLinkedTimes) {
  struct Row {
    const char* label;
    EDelayMode mode;
    bool sync, link;
    double timeL, timeR, tempo;
    double leftMs, rightMs; // expected first echo on each side for an impulse on both inputs
  };
  // Synced: 1 + 1999 × k / 11 ms picks division k.
  auto division = [](int k) { return 1.0 + 1999.0 * k / 11.0; };
  const Row rows[] = {
      {"single free", kDelaySingle, false, true, 250, 900, 120, 250, 250},
      {"dual free unlinked", kDelayDual, false, false, 120, 310, 120, 120, 310},
      {"dual free linked ignores time R", kDelayDual, false, true, 120, 310, 120, 120, 120},
      {"pingpong free unlinked", kDelayPingPong, false, false, 100, 150, 120, 100, 250},
      {"pingpong free linked", kDelayPingPong, false, true, 100, 150, 120, 100, 200},
      {"cascade free unlinked", kDelayCascade, false, false, 100, 150, 120, 250, 250},
      {"cascade free linked", kDelayCascade, false, true, 100, 150, 120, 200, 200},
      {"dual synced triplets 1/8T and 1/4T", kDelayDual, true, false, division(3), division(6), 120, 166.5, 333.5},
      {"single synced 1 ms is 1/32", kDelaySingle, true, true, 1, 1, 120, 62.5, 62.5},
      {"dual synced 1000 ms is 1/8, linked", kDelayDual, true, true, 1000, 2000, 120, 250, 250},
      {"pingpong synced 1/1 then 1/32", kDelayPingPong, true, false, 2000, 1, 120, 2000, 2062.5},
      {"cascade synced 1/16T and 3/16", kDelayCascade, true, false, division(1), division(7), 120, 458.35, 458.35},
      {"synced at 90 bpm", kDelaySingle, true, true, 1000, 1000, 90, 1000.0 / 3.0, 1000.0 / 3.0},
      {"tempo of 1 bpm is ignored", kDelaySingle, true, true, 1000, 1000, 1, 250, 250},
      {"tempo of 10 bpm counts as 20", kDelaySingle, true, true, 1, 1, 10, 375, 375},
      {"free times ignore the tempo", kDelaySingle, false, true, 300, 300, 60, 300, 300},
  };
  for (const float rate : {48000.0f, 44100.0f}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(::testing::Message() << row.label << " at " << rate << " Hz");
      FxRig rig(rate, row.mode);
      rig.fx.SetTempo(row.tempo);
      rig.fx.SetDelayTimeL(row.timeL);
      rig.fx.SetDelayTimeR(row.timeR);
      rig.fx.SetDelaySync(row.sync ? 1.0 : 0.0);
      rig.fx.SetDelayLink(row.link ? 1.0 : 0.0);
      rig.fx.ResetDelay(); // times settled, as after a preset
      const double longest = std::max(row.leftMs, row.rightMs) * rate / 1000.0;
      const Stereo y = rig.RenderImpulse(static_cast<int>(longest) + 200, true, true);
      // The half-peak frame is whole; the 20 kHz low-pass shifts it by less than a frame.
      EXPECT_NEAR(EchoFrame(y.left), row.leftMs * rate / 1000.0, 1.0);
      EXPECT_NEAR(EchoFrame(y.right), row.rightMs * rate / 1000.0, 1.0);
    }
  }
}

// Echo windows of a 1 kHz burst: each repeat has 2 × gain of the one before (the filter's pass
// band doubles the feedback gain), gain = (x / 1.25)² × 1.25 for Delay Feedback x.
TEST(FXSection, EachRepeatScalesByTheFeedbackLaw) {
  struct Row {
    const char* label;
    EDelayMode mode;
    double feedbackPercent;
    double firstEcho, period; // in delay times
  };
  const Row rows[] = {
      {"single 0 %", kDelaySingle, 0, 1, 1},     {"single 20 %", kDelaySingle, 20, 1, 1},
      {"single 50 %", kDelaySingle, 50, 1, 1},   {"single 110 %", kDelaySingle, 110, 1, 1},
      {"dual 75 %", kDelayDual, 75, 1, 1},       {"pingpong 50 %", kDelayPingPong, 50, 1, 2},
      {"pingpong 75 %", kDelayPingPong, 75, 1, 2}, {"cascade 50 %", kDelayCascade, 50, 2, 2},
      {"cascade 75 %", kDelayCascade, 75, 2, 2},
  };
  constexpr double kRate = 48000.0;
  constexpr int kDelay = 4800; // 100 ms
  constexpr int kBurst = 960;  // 20 whole cycles of 1 kHz
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    FxRig rig(kRate, row.mode);
    rig.fx.SetDelayTimeL(100.0);
    rig.fx.SetDelayFeedback(row.feedbackPercent);
    rig.fx.ResetDelay();
    const int frames = static_cast<int>((row.firstEcho + 2 * row.period) * kDelay) + kBurst + 100;
    const Stereo y = rig.Render(frames, [&](int i) {
      const double v = i < kBurst ? kImpulse * std::sin(2.0 * std::numbers::pi * 1000.0 * i / kRate) : 0.0;
      return std::pair{v, 0.0};
    });
    auto echoRms = [&](int k) {
      const auto start = static_cast<size_t>((row.firstEcho + k * row.period) * kDelay);
      // Skip the filter's onset at the window edges.
      return Rms(std::span<const float>(y.left).subspan(start + 50, kBurst - 100));
    };
    const double x = row.feedbackPercent / 100.0;
    const double expected = 2.0 * (x / 1.25) * (x / 1.25) * 1.25;
    ASSERT_GT(echoRms(0), 0.05);
    // 1 % covers the filters' attenuation at 1 kHz.
    EXPECT_NEAR(echoRms(1) / echoRms(0), expected, 0.01 * expected + 1e-4);
    EXPECT_NEAR(echoRms(2) / echoRms(1), expected, 0.01 * expected + 1e-4);
  }
}

TEST(FXSection, DelayMixIsAnEqualPowerCrossfade) {
  struct Row {
    double mixPercent;
  };
  const Row rows[] = {{0}, {25}, {50}, {100}};
  constexpr float kRate = 48000.0f;
  auto render = [&](double mix) {
    FxRig rig(kRate, kDelaySingle);
    rig.fx.SetDelayTimeL(50.0);
    rig.fx.SetDelayMix(mix);
    rig.Silence(static_cast<int>(0.3 * kRate)); // the 20 ms smoother settles
    return rig.RenderImpulse(4000, true, false).left;
  };
  const double fullWetEcho = Peak(render(100.0));
  ASSERT_GT(fullWetEcho, 0.1);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.mixPercent);
    const std::vector<float> y = render(row.mixPercent);
    const double angle = row.mixPercent / 100.0 * std::numbers::pi * 0.5;
    EXPECT_NEAR(y[0], kImpulse * std::cos(angle), 1e-6);
    const double echo = Peak(std::span<const float>(y).subspan(100));
    EXPECT_NEAR(echo, fullWetEcho * std::sin(angle), 1e-5);
  }
}

// The first echo of a tone passes the output filter once: low-pass × 2 × high-pass.
TEST(FXSection, ToneSweepsALowPassThenAHighPass) {
  struct Row {
    const char* label;
    double tone, hz, minGain, maxGain;
  };
  // Two coincident poles each (no resonance): the low-pass gives 1 / (1 + (f/fc)²), the high-pass
  // (f/fc)² / (1 + (f/fc)²), both on the prewarped frequency scale.
  const Row rows[] = {
      {"neutral lets lows through", 0, 100, 1.85, 2.05},     {"neutral lets highs through", 0, 8000, 1.7, 2.05},
      {"-100 keeps 200 Hz", -100, 200, 1.8, 1.95},          {"-100 cuts 6 kHz", -100, 6000, 0.0, 0.05},
      {"+100 cuts 100 Hz", 100, 100, 0.0, 0.01},            {"+100 keeps 9 kHz", 100, 9000, 1.7, 2.0},
  };
  constexpr float kRate = 48000.0f;
  constexpr int kBurst = 9600;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    FxRig rig(kRate, kDelaySingle);
    rig.fx.SetDelayTimeL(250.0);
    rig.fx.SetDelayTone(row.tone);
    rig.fx.ResetDelay();
    const Stereo y = rig.Render(12000 + kBurst, [&](int i) {
      const double v = i < kBurst ? kImpulse * std::sin(2.0 * std::numbers::pi * row.hz * i / kRate) : 0.0;
      return std::pair{v, 0.0};
    });
    // The steady middle of the echoed burst against the tone that went in.
    const auto echo = std::span<const float>(y.left).subspan(12000 + 2400, kBurst - 4800);
    const double gain = Rms(echo) / (kImpulse / std::numbers::sqrt2);
    EXPECT_GE(gain, row.minGain);
    EXPECT_LE(gain, row.maxGain);
  }
}

// Whatever arrives as a parameter value, the output stays finite and the delay keeps working.
TEST(FXSection, NonFiniteParameterValuesKeepTheOutputFinite) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  struct Row {
    const char* label;
    void (*apply)(FXSection&, double);
    double value;
  };
  const Row rows[] = {
      {"time L NaN", [](FXSection& f, double v) { f.SetDelayTimeL(v); }, kNaN},
      {"time L inf", [](FXSection& f, double v) { f.SetDelayTimeL(v); }, kInf},
      {"time R NaN unlinked", [](FXSection& f, double v) { f.SetDelayLink(0); f.SetDelayTimeR(v); }, kNaN},
      {"feedback NaN", [](FXSection& f, double v) { f.SetDelayFeedback(v); }, kNaN},
      {"feedback inf", [](FXSection& f, double v) { f.SetDelayFeedback(v); }, kInf},
      {"tone NaN", [](FXSection& f, double v) { f.SetDelayTone(v); }, kNaN},
      {"mix NaN", [](FXSection& f, double v) { f.SetDelayMix(v); }, kNaN},
      {"drive NaN", [](FXSection& f, double v) { f.Delay().SetDrive(v); }, kNaN},
      {"mode NaN", [](FXSection& f, double v) { f.Delay().SetMode(v); }, kNaN},
      {"mode -inf", [](FXSection& f, double v) { f.Delay().SetMode(v); }, -kInf},
      {"mode huge", [](FXSection& f, double v) { f.Delay().SetMode(v); }, 1e300},
      {"tempo NaN while synced", [](FXSection& f, double v) { f.SetDelaySync(1); f.SetTempo(v); }, kNaN},
      {"tempo inf while synced", [](FXSection& f, double v) { f.SetDelaySync(1); f.SetTempo(v); }, kInf},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    FxRig rig(48000.0f, kDelaySingle);
    rig.fx.SetDelayTimeL(20.0);
    row.apply(rig.fx, row.value);
    const Stereo y = rig.Render(48000, [](int i) {
      const double v = i < 2400 ? 0.5 * std::sin(i * 0.05) : 0.0;
      return std::pair{v, v};
    });
    EXPECT_TRUE(AllFinite(y.left));
    EXPECT_TRUE(AllFinite(y.right));
  }
}

} // namespace
} // namespace orvelle::test
