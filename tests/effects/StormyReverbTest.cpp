#include "effects/reverb/ReverbUnit.h"
#include "effects/reverb/StormyReverb.h"
#include "dsp/SharedRandom.h"

#include "tests/support/AudioAnalysis.h"
#include "tests/support/BandPass.h"
#include "tests/support/TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numeric>
#include <span>
#include <vector>

namespace orvelle::test {
namespace {

constexpr float kRate = 48000.0f; // the algorithm's lengths are fixed; the rate only names seconds
constexpr size_t kSecond = 48000;

double Mean(std::span<const float> x) { return std::accumulate(x.begin(), x.end(), 0.0) / x.size(); }

// The unit in Stormy mode, fully wet; the unit maps its controls onto the algorithm.
struct Stormy {
  std::unique_ptr<ReverbUnit> unit = std::make_unique<ReverbUnit>();

  Stormy(double size, double damping, double modulation, double shimmer) {
    unit->SetParam(kReverbMode, kReverbStormy);
    unit->SetParam(kReverbMix, 100.0);
    unit->SetParam(kReverbSize, size);
    unit->SetParam(kReverbDamping, damping);
    unit->SetParam(kReverbModulation, modulation);
    unit->SetParam(kReverbShimmer, shimmer);
    unit->Init(kRate);
  }

  Stereo Run(Stereo io) {
    unit->Process(io.left.data(), io.right.data(), static_cast<int>(io.left.size()));
    return io;
  }
};

TEST(DriftModulator, WandersWithinRangeAtAboutItsStepPerSample) {
  for (float step : {0.0005f, 0.004f}) {
    SCOPED_TRACE(step);
    DriftModulator drift;
    drift.Restart();
    float previous = drift.Value();
    double travelled = 0.0;
    int turns = 0;
    float lastMove = 0.0f;
    constexpr int kSamples = 400000;
    for (int i = 0; i < kSamples; ++i) {
      drift.SetStep(step); // the rate belongs to the segment, so it is refreshed like a call's
      if (drift.Move()) {
        drift.EndSegment();
      }
      const float value = drift.Value();
      ASSERT_GE(value, -1.0f);
      ASSERT_LE(value, 1.0f);
      const float move = value - previous;
      travelled += std::fabs(move);
      if (move * lastMove < 0.0f) {
        ++turns;
      }
      if (move != 0.0f) {
        lastMove = move;
      }
      previous = value;
    }
    EXPECT_NEAR(travelled / kSamples, step, 0.25 * step);
    EXPECT_GT(turns, 10); // segments alternate between rising and falling
  }
}

TEST(StormyReverb, ResetReturnsToAFreshTank) {
  // Without drift depth the random drift targets do not move any read, so two tanks compare.
  const auto setUp = [](StormyReverb& r, int16_t* memory) {
    r.Init(memory);
    r.SetReverbTime(0.9f);
    r.SetLoopLowPass(0.7f);
    r.SetLoopLowCut(0.05f);
    r.SetSizeTarget(0.8f);
  };
  std::vector<int16_t> memoryA(kReverbMemoryCells), memoryB(kReverbMemoryCells);
  auto used = std::make_unique<StormyReverb>();
  auto fresh = std::make_unique<StormyReverb>();
  setUp(*used, memoryA.data());
  setUp(*fresh, memoryB.data());
  Stereo noise = Noise(20000, 0.7f, 7);
  used->Process(noise.left.data(), noise.right.data(), static_cast<int>(noise.left.size()));
  used->Reset();
  fresh->Reset(); // snaps the size to its target, as it does for the used tank

  Stereo silence = Silence(3000);
  used->Process(silence.left.data(), silence.right.data(), 3000);
  EXPECT_EQ(Peak(silence.left) + Peak(silence.right), 0.0);

  Stereo a = Sine(20000, 300.0, kRate, 0.5f), b = a;
  used->Process(a.left.data(), a.right.data(), 20000);
  fresh->Process(b.left.data(), b.right.data(), 20000);
  EXPECT_GT(Rms(a.left), 0.01);
  EXPECT_EQ(a.left, b.left);
  EXPECT_EQ(a.right, b.right);
}

TEST(StormyReverb, CallsOfAnyLengthGiveWhatSingleSamplesGive) {
  // A fast drift ends segments every few hundred samples, each end drawing a new target and
  // changing its source's rate from the next sample on; with shimmer the grains run too. However
  // the samples are split into calls, the tank must put out the same samples.
  const auto render = [](bool oneByOne) {
    std::vector<int16_t> memory(kReverbMemoryCells);
    auto tank = std::make_unique<StormyReverb>();
    SharedRandom::Restart();
    tank->Init(memory.data());
    tank->SetReverbTime(0.8f);
    tank->SetSizeTarget(0.6f);
    tank->SetDriftRate(1.0f);
    tank->SetDriftDepth(20.0f);
    tank->SetShimmerAmount(0.2f);
    tank->SetPitchRatio(1.5f);
    Stereo io = Noise(20000, 0.5f, 5);
    const int lengths[] = {1, 64, 200, 7, 128, 333};
    int at = 0;
    for (size_t k = 0; at < static_cast<int>(io.left.size()); ++k) {
      const int n = std::min(oneByOne ? 1 : lengths[k % std::size(lengths)], static_cast<int>(io.left.size()) - at);
      tank->Process(io.left.data() + at, io.right.data() + at, n);
      at += n;
    }
    return io;
  };
  const Stereo single = render(true);
  const Stereo calls = render(false);
  EXPECT_GT(Rms(single.left), 0.01);
  EXPECT_EQ(single.left, calls.left);
  EXPECT_EQ(single.right, calls.right);
}

TEST(StormyReverb, AFrozenTailHoldsItsBandsForTenSecondsWithoutDc) {
  struct Row {
    const char* label;
    double size, damping, modulation, shimmer;
  };
  const Row rows[] = {{"middle settings", 0.5, 0.5, 0.35, 0.5},
                      {"large and bright, drifting", 1.0, 0.0, 1.0, 0.5},
                      {"large and dark", 0.75, 1.0, 0.2, 0.5},
                      {"smaller", 0.35, 0.5, 0.0, 0.5}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    Stormy stormy(row.size, row.damping, row.modulation, row.shimmer);
    stormy.Run(Noise(kSecond, 0.5f, 7));
    stormy.unit->SetParam(kReverbFreeze, 1.0);
    const Stereo tail = stormy.Run(Silence(10 * kSecond + kSecond / 4));
    for (const std::vector<float>* side : {&tail.left, &tail.right}) {
      const std::span<const float> x(*side);
      // The first quarter second lets the freeze take hold (the unit refreshes every 128 frames).
      const std::span<const float> first = x.subspan(kSecond / 4, kSecond);
      const std::span<const float> last = x.last(kSecond);
      for (const auto& [low, high] : {std::array<double, 2>{200.0, 800.0}, std::array<double, 2>{1500.0, 4000.0}}) {
        const double before = Rms(BandPass(first, kRate, low, high));
        const double after = Rms(BandPass(last, kRate, low, high));
        ASSERT_GT(before, 1e-3);
        EXPECT_NEAR(20.0 * std::log10(after / before), 0.0, 3.0) << low << ".." << high << " Hz";
      }
      // Held low-cut states subtracted on every pass would ramp the tail into the 16-bit limit.
      EXPECT_LT(std::fabs(Mean(last)), 0.01);
    }
  }
}

TEST(StormyReverb, ShimmerShiftsByAnOctaveOutsideItsDeadZone) {
  // A 440 Hz tone, then silence: how much the tail holds at the shifted pitch, against a tail
  // rendered with Reverb Shimmer at its centre (no shift).
  const auto render = [](double shimmer) {
    Stormy stormy(0.6, 0.2, 0.0, shimmer);
    stormy.Run(Sine(kSecond, 440.0, kRate, 0.4f));
    return stormy.Run(Silence(kSecond)).left;
  };
  const auto share = [](const std::vector<float>& tail, double hz) {
    const std::span<const float> x = std::span<const float>(tail).subspan(kSecond / 5, kSecond / 2);
    return ToneMagnitude(x, kRate, hz) / ToneMagnitude(x, kRate, 440.0);
  };
  const std::vector<float> centre = render(0.5);

  struct Row {
    const char* label;
    double shimmer;
    double shiftedHz;
  };
  const Row shifted[] = {{"up an octave", 1.0, 880.0}, {"down an octave", 0.0, 220.0}};
  for (const Row& row : shifted) {
    SCOPED_TRACE(row.label);
    EXPECT_GT(share(render(row.shimmer), row.shiftedHz), 5.0 * share(centre, row.shiftedHz));
  }
  // Within about 0.04 of the centre the shimmer is exactly off.
  for (double shimmer : {0.47, 0.53}) {
    SCOPED_TRACE(shimmer);
    EXPECT_EQ(render(shimmer), centre);
  }
}

TEST(StormyReverb, ShimmerRisingFromZeroStartsItsGrainsAsAfterAReset) {
  // Two tanks hear the same tone, first without shimmer, then with it an octave up. One had
  // shimmer on earlier, during a silent lead-in that left its memory empty but moved its pitch
  // shifter; the other has run without shimmer since its reset. Once shimmer is off the grains
  // wait where a reset leaves them, so when it rises again both tanks play the same; against a
  // third tank that stays without shimmer, the octave sounds.
  constexpr double kOff = 0.5, kOctaveUp = 1.0;
  Stormy earlier(0.6, 0.2, 0.0, kOctaveUp), never(0.6, 0.2, 0.0, kOff), off(0.6, 0.2, 0.0, kOff);
  for (Stormy* stormy : {&earlier, &never, &off}) {
    stormy->Run(Silence(5001));
    stormy->unit->SetParam(kReverbShimmer, kOff);
    stormy->Run(Sine(kSecond, 440.0, kRate, 0.4f));
  }
  // The tone again, shimmer raised in the first two tanks, and a second of its tail.
  const auto rise = [](Stormy& stormy, double shimmer) {
    stormy.unit->SetParam(kReverbShimmer, shimmer);
    std::vector<float> left = stormy.Run(Sine(kSecond, 440.0, kRate, 0.4f)).left;
    const std::vector<float> tail = stormy.Run(Silence(kSecond)).left;
    left.insert(left.end(), tail.begin(), tail.end());
    return left;
  };
  const std::vector<float> fromEarlier = rise(earlier, kOctaveUp);
  const std::vector<float> fromNever = rise(never, kOctaveUp);
  const std::vector<float> stayedOff = rise(off, kOff);
  EXPECT_EQ(fromEarlier, fromNever);

  const auto octaveShare = [](const std::vector<float>& x) {
    const std::span<const float> tail = std::span<const float>(x).subspan(kSecond + kSecond / 5, kSecond / 2);
    return ToneMagnitude(tail, kRate, 880.0) / ToneMagnitude(tail, kRate, 440.0);
  };
  EXPECT_GT(octaveShare(fromNever), 5.0 * octaveShare(stayedOff));
}

TEST(StormyReverb, LoudNoiseForAMinuteStaysFiniteAtTheLowCorner) {
  // Smallest, darkest, full drift, shimmer an octave down, freeze switched on and off.
  Stormy stormy(0.0, 1.0, 1.0, 0.0);
  stormy.unit->SetParam(kReverbWidth, 0.0);
  const Stereo loud = Noise(kSecond, 8.0f, 7);
  bool finite = true;
  double peak = 0.0;
  for (int second = 0; second < 60; ++second) {
    stormy.unit->SetParam(kReverbFreeze, second % 20 >= 10 ? 1.0 : 0.0);
    const Stereo out = stormy.Run(loud);
    finite = finite && AllFinite(out.left) && AllFinite(out.right);
    peak = std::max({peak, Peak(out.left), Peak(out.right)});
  }
  EXPECT_TRUE(finite);
  EXPECT_GT(peak, 0.0);
  EXPECT_LT(peak, 8.0); // never louder than the input
}

} // namespace
} // namespace orvelle::test
