#include "effects/reverb/MistyReverb.h"
#include "effects/reverb/ReverbUnit.h"

#include "tests/support/AllocationCounter.h"
#include "tests/support/AudioAnalysis.h"
#include "tests/support/BandPass.h"
#include "tests/support/TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace orvelle::test {
namespace {

constexpr int kLatency = 127; // frames from entering the wrapper to leaving it

struct Settings {
  double dry = 0.0;
  double wet = 1.0;
  double roomMs = 80.0;
  double decayS = 1.0;
  double highCutHz = 12000.0;
};

void Write(MultiChannelReverb& core, const Settings& s) {
  core.mDryLevel.mValue = s.dry;
  core.mWetLevel.mValue = s.wet;
  core.mRoomSizeMs.mValue = s.roomMs;
  core.mDecayTimeS.mValue = s.decayS;
  core.mHighCutHz.mValue = s.highCutHz;
}

// The wrapper, set up as the reverb unit does, with the settings committed by Init.
struct Misty {
  std::unique_ptr<MistyReverb> reverb = std::make_unique<MistyReverb>();
  std::vector<float> left, right;

  Misty(const Settings& s, float sampleRate, float inputGain = 1.0f) {
    Write(reverb->Core(), s);
    reverb->SetInputGain(inputGain);
    reverb->Init(sampleRate);
  }

  // Renders x (the same on both sides) frame by frame, as the unit calls it.
  const std::vector<float>& Run(const std::vector<float>& x) {
    left = x;
    right = x;
    for (size_t i = 0; i < x.size(); ++i) {
      reverb->Process(&left[i], &right[i], 1);
    }
    return left;
  }
};

TEST(MistyReverb, FramesLeaveExactly127FramesAfterTheyEnter) {
  // The dry path shows the block latency; the wet path cannot start before it.
  struct Row {
    const char* label;
    float sampleRate;
    double roomMs;
    size_t at;
  };
  const Row rows[] = {{"48 kHz, small room, first frame", 48000.0f, 10.0, 0},
                      {"48 kHz, large room, mid block", 48000.0f, 200.0, 77},
                      {"44.1 kHz, small room, block end", 44100.0f, 10.0, 127},
                      {"44.1 kHz, large room, second block", 44100.0f, 200.0, 300}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    Settings s;
    s.dry = 1.0;
    s.roomMs = row.roomMs;
    Misty misty(s, row.sampleRate, 0.5f);
    const auto& out = misty.Run(MonoImpulse(row.at + 1000, row.at, 1.0f));
    EXPECT_EQ(FirstAbove(out, 0.0f), static_cast<long>(row.at + kLatency));
    EXPECT_GT(out[row.at + kLatency], 0.4f); // the dry frame, times the input gain
    EXPECT_GT(Rms(std::span<const float>(out).subspan(row.at + kLatency + 1)), 1e-4);
  }
}

TEST(MistyReverb, ResetGivesSilenceUntilTheNextBlockCompletes) {
  Settings s;
  s.dry = 1.0;
  Misty misty(s, 48000.0f);
  misty.Run(MonoSine(10000 + 55, 300.0, 48000.0, 0.5f)); // stops mid block, with a loud tail running
  misty.reverb->Reset();
  const auto& out = misty.Run(std::vector<float>(400, 0.25f));
  EXPECT_EQ(FirstAbove(out, 0.0f), kLatency);
  EXPECT_FLOAT_EQ(out[kLatency], 0.25f);
}

TEST(MistyReverb, ThroughTheUnitTheWetOnsetFollowsTheBlockLatency) {
  // Dry level 0 in the unit: the first wet frame comes after the latency plus the shortest
  // input-diffuser delay, which is under a 64th of the room.
  struct Row {
    const char* label;
    float sampleRate;
    double size;
  };
  const Row rows[] = {{"48 kHz, size 0", 48000.0f, 0.0}, {"44.1 kHz, size 1", 44100.0f, 1.0},
                      {"44.1 kHz, size 0.3", 44100.0f, 0.3}, {"48 kHz, size 0.8", 48000.0f, 0.8}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    auto unit = std::make_unique<ReverbUnit>();
    unit->SetParam(kReverbSize, row.size);
    unit->SetParam(kReverbMix, 100.0);
    unit->SetParam(kReverbMode, kReverbMisty);
    unit->Init(row.sampleRate);
    float l = 0.0f, r = 0.0f;
    for (int i = 0; i < 10000; ++i) { // past the 20 ms fade from the construction settings
      l = r = 0.0f;
      unit->Process(&l, &r, 1);
    }
    std::vector<float> out(8000);
    for (size_t i = 0; i < out.size(); ++i) {
      l = r = i == 0 ? 1.0f : 0.0f;
      unit->Process(&l, &r, 1);
      out[i] = l;
    }
    const double roomFrames = (row.size * 190.0 + 10.0) * 0.001 * row.sampleRate;
    const long onset = FirstAbove(out, 0.0f);
    EXPECT_GE(onset, kLatency);
    EXPECT_LE(onset, kLatency + static_cast<long>(roomFrames / 64.0));
  }
}

TEST(MistyReverb, MidBandDecayFollowsTheDecayTime) {
  // The loop loses 20 dB per decay time, so the mid band's T60 is three decay times; the
  // shelves leave the band between them at the broadband loop gain.
  struct Row {
    const char* label;
    float sampleRate;
    double decayS;
    double roomMs;
  };
  const Row rows[] = {{"0.3 s at 48 kHz", 48000.0f, 0.3, 60.0},
                      {"0.6 s at 48 kHz", 48000.0f, 0.6, 120.0},
                      {"1.2 s at 44.1 kHz", 44100.0f, 1.2, 80.0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    Settings s;
    s.decayS = row.decayS;
    s.roomMs = row.roomMs;
    Misty misty(s, row.sampleRate);
    const auto& out = misty.Run(MonoImpulse(static_cast<size_t>(row.sampleRate * row.decayS * 3.0), 0, 1.0f));
    const std::vector<float> band = BandPass(out, row.sampleRate, 700.0, 1400.0);
    const double t60 = EstimateT60(band, row.sampleRate, 0.02, 5.0, 35.0);
    EXPECT_NEAR(t60, 3.0 * row.decayS, 0.1 * 3.0 * row.decayS);
    // Above the high shelves' corner (half the 12 kHz high cut) each pass loses more.
    const double highT60 = EstimateT60(BandPass(out, row.sampleRate, 9000.0, 11000.0), row.sampleRate, 0.02, 5.0, 35.0);
    EXPECT_LT(highT60, 0.6 * t60);
  }
}

TEST(MistyReverb, SettingsFadeLinearlyOver20msAndChangesWaitForARunningFade) {
  // Wet 0 and a steady input of 1: the output is the faded dry level itself.
  for (float rate : {48000.0f, 44100.0f}) {
    SCOPED_TRACE(rate);
    Settings s;
    s.dry = 1.0;
    s.wet = 0.0;
    Misty misty(s, rate);
    // Play out the primed block and two more, so every later run starts with a fresh block.
    misty.Run(std::vector<float>(kLatency + 256, 1.0f));
    misty.reverb->Core().mDryLevel.mValue = 0.0;
    misty.Run(std::vector<float>(64, 1.0f));
    misty.reverb->Core().mDryLevel.mValue = 0.5; // written while the fade down runs: waits for it
    const std::vector<float> out = misty.Run(std::vector<float>(4000, 1.0f));

    // 1/W per frame over W = 20 ms of frames; the fade's last block takes the rest of the way in
    // its 128 frames, so the fade ends with that block.
    const double window = 0.02 * rate;
    const size_t lastBlock = static_cast<size_t>(std::ceil(window / 128.0)) - 1;
    const double lastStart = lastBlock * 128.0 / window;
    const auto progress = [&](size_t i) {
      return i < lastBlock * 128 ? i / window : lastStart + (i - lastBlock * 128) * (1.0 - lastStart) / 128.0;
    };
    // The first 64 frames of the fade were played before the second write.
    const size_t fadeFrames = (lastBlock + 1) * 128;
    for (size_t i = 64; i < fadeFrames; i += 17) {
      EXPECT_NEAR(out[i - 64], 1.0 - progress(i), 1e-6) << i;
    }
    for (size_t i = 0; i < fadeFrames; i += 17) {
      EXPECT_NEAR(out[fadeFrames - 64 + i], 0.5 * progress(i), 1e-6) << i;
    }
    EXPECT_FLOAT_EQ(out[2 * fadeFrames - 64], 0.5f);
    EXPECT_FLOAT_EQ(out.back(), 0.5f);
  }
}

TEST(MistyReverb, ARoomChangeCrossfadesWithoutAStep) {
  // A low sine through the reverb changes by at most a small part of its level per frame; a
  // jump between delay lengths would step by about the level itself.
  struct Row {
    const char* label;
    double fromMs, toMs;
  };
  const Row rows[] = {{"grow", 30.0, 180.0}, {"shrink", 200.0, 12.0}, {"same room, wet change", 80.0, 80.0}};
  constexpr float kRate = 48000.0f;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    Settings s;
    s.roomMs = row.fromMs;
    s.decayS = 0.5;
    Misty misty(s, kRate);
    misty.Run(MonoSine(24000, 220.0, kRate, 0.5f));
    misty.reverb->Core().mRoomSizeMs.mValue = row.toMs;
    misty.reverb->Core().mWetLevel.mValue = 0.9;
    const auto& out = misty.Run(MonoSine(4800, 220.0, kRate, 0.5f));
    double largestStep = 0.0;
    for (size_t i = 1; i < out.size(); ++i) {
      largestStep = std::max(largestStep, static_cast<double>(std::fabs(out[i] - out[i - 1])));
    }
    EXPECT_GT(Peak(out), 0.05);
    EXPECT_LT(largestStep, 0.1 * Peak(out)); // a 220 Hz sine steps by 0.03 of its peak
  }
}

TEST(MistyReverb, SameSettingsGiveTheSameSoundAfterReset) {
  // Fixed seeds: delay lengths depend only on the room, so a reset unit replays a fresh one.
  Settings s;
  s.roomMs = 130.0;
  Misty fresh(s, 44100.0f);
  Misty reused(s, 44100.0f);
  reused.Run(MonoSine(5000, 440.0, 44100.0, 0.5f));
  reused.reverb->Core().mRoomSizeMs.mValue = 40.0;
  reused.Run(MonoSine(5000, 440.0, 44100.0, 0.5f));
  reused.reverb->Core().mRoomSizeMs.mValue = 130.0;
  reused.Run(std::vector<float>(5000, 0.0f)); // both fades done
  reused.reverb->Reset();
  const std::vector<float> input = MonoSine(6000, 330.0, 44100.0, 0.5f);
  fresh.reverb->Reset();
  const std::vector<float> expected = fresh.Run(input);
  EXPECT_EQ(reused.Run(input), expected);
}

TEST(MistyReverb, NothingAllocatesAfterTheSampleRateSetUp) {
  auto unit = std::make_unique<ReverbUnit>();
  unit->SetParam(kReverbMode, kReverbMisty);
  unit->SetParam(kReverbMix, 50.0);
  unit->Init(96000.0f);
  AllocationCounter counter;
  float l = 0.0f, r = 0.0f;
  for (int i = 0; i < 20000; ++i) {
    if (i % 3000 == 0) {
      unit->SetParam(kReverbSize, (i / 3000) % 2 == 0 ? 0.9 : 0.1);
      unit->SetParam(kReverbDamping, (i / 3000) * 0.1);
    }
    if (i == 15000) {
      unit->Clear();
    }
    l = r = std::sin(0.01f * i);
    unit->Process(&l, &r, 1);
  }
  EXPECT_EQ(counter.Count(), 0u);
  EXPECT_TRUE(std::isfinite(l) && std::isfinite(r));
}

TEST(MistyReverb, SettingsAndRatesOutsideTheirRangesStayFinite) {
  // The room is held to 1..200 ms (the lines are sized for 200), the decay to at least 10 ms and
  // the rate to 1 kHz..768 kHz, so no read leaves its line and the loop never gains.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Row {
    const char* label;
    float sampleRate;
    double roomMs, decayS;
  };
  const Row rows[] = {{"room 5 s", 48000.0f, 5000.0, 1.0},        {"negative room", 48000.0f, -30.0, 1.0},
                      {"NaN room", 44100.0f, nan, 1.0},           {"zero decay", 48000.0f, 80.0, 0.0},
                      {"negative decay", 48000.0f, 80.0, -2.0},   {"rate 0", 0.0f, 80.0, 1.0},
                      {"NaN rate", std::numeric_limits<float>::quiet_NaN(), 200.0, 1.0},
                      {"rate 10 MHz", 1.0e7f, 200.0, 1.0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    Settings s;
    s.roomMs = row.roomMs;
    s.decayS = row.decayS;
    Misty misty(s, row.sampleRate);
    const auto& out = misty.Run(MonoSine(20000, 200.0, 48000.0, 0.5f));
    EXPECT_TRUE(AllFinite(out));
    EXPECT_GT(Rms(out), 1e-4);
    EXPECT_LT(Peak(out), 4.0);
  }
}

TEST(MistyReverb, LoudNoiseForAMinuteStaysFiniteAtTheLowCorner) {
  // Smallest room, shortest decay, darkest and narrowest, with the size jumping every 10 s.
  auto unit = std::make_unique<ReverbUnit>();
  const std::pair<int, double> controls[] = {{kReverbMode, kReverbMisty}, {kReverbMix, 100.0},
                                             {kReverbSize, 0.0},          {kReverbDamping, 1.0},
                                             {kReverbWidth, 0.0},         {kReverbTone, -100.0}};
  for (const auto& [param, value] : controls) {
    unit->SetParam(param, value);
  }
  unit->Init(44100.0f);
  std::vector<float> loud(44100);
  uint32_t seed = 3;
  for (float& x : loud) {
    seed = seed * 1664525u + 1013904223u;
    x = 8.0f * (static_cast<float>(seed >> 8) * 0x1p-23f - 1.0f);
  }
  bool finite = true;
  double peak = 0.0;
  for (int second = 0; second < 60; ++second) {
    unit->SetParam(kReverbSize, second % 20 >= 10 ? 1.0 : 0.0);
    for (float x : loud) {
      float l = x, r = -x;
      unit->Process(&l, &r, 1);
      finite = finite && std::isfinite(l) && std::isfinite(r);
      peak = std::max({peak, static_cast<double>(std::fabs(l)), static_cast<double>(std::fabs(r))});
    }
  }
  EXPECT_TRUE(finite);
  EXPECT_GT(peak, 0.0);
  EXPECT_LT(peak, 8.0); // never louder than the input
}

} // namespace
} // namespace orvelle::test
