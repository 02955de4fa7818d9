#include "effects/reverb/CloudyReverb.h"
#include "dsp/Hermite4.h"

#include "tests/support/AllocationCounter.h"
#include "tests/support/AudioAnalysis.h"
#include "tests/support/TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace orvelle::test {
namespace {

struct CloudySettings {
  float amount = 1.0f;
  float inputGain = 1.0f;
  float reverbTime = 0.5f;
  float diffusion = 0.625f;
  float lowPass = 0.7f;
  float modulation = 1.0f;
};

// Settings that turn every allpass into a plain delay, so each path arrives as one clean click.
constexpr CloudySettings kPlainDelays{1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f};

// Path lengths through the lines with the allpasses as plain delays: input chain 1206, loop 1
// allpasses 4870, loop 2 allpasses 4720, loop delays 4460 and 6261.
constexpr long kLeftFirst = 1206 + 4870;
constexpr long kRightFirst = 1206 + 4720;
constexpr long kLeftSecond = kRightFirst + 6261 + 4870;
constexpr long kRightSecond = kLeftFirst + 4460 + 4720;

struct Cloudy {
  std::vector<int16_t> memory = std::vector<int16_t>(kReverbMemoryCells, 0);
  CloudyReverb reverb;

  explicit Cloudy(const CloudySettings& s) {
    reverb.Init(memory.data());
    Apply(s);
  }

  void Apply(const CloudySettings& s) {
    reverb.SetAmount(s.amount);
    reverb.SetInputGain(s.inputGain);
    reverb.SetReverbTime(s.reverbTime);
    reverb.SetDiffusion(s.diffusion);
    reverb.SetLowPass(s.lowPass);
    reverb.SetModulation(s.modulation);
  }

  void Run(std::vector<float>& left, std::vector<float>& right, int block = 24) {
    for (size_t i = 0; i < left.size(); i += static_cast<size_t>(block)) {
      const int n = static_cast<int>(std::min<size_t>(static_cast<size_t>(block), left.size() - i));
      reverb.Process(left.data() + i, right.data() + i, n);
    }
  }

  // Every cell reads as silence.
  bool MemoryIsSilent() {
    for (int32_t offset = 0; offset < kReverbMemoryCells; ++offset) {
      if (reverb.Memory().Read(offset) != 0.0f) {
        return false;
      }
    }
    return true;
  }
};

long NextAbove(const std::vector<float>& x, size_t from, float threshold) {
  const long i = FirstAbove(std::span<const float>(x).subspan(from), threshold);
  return i < 0 ? -1 : static_cast<long>(from) + i;
}

TEST(ReverbMemory, StoresSaturatedSixteenBitCells) {
  struct Row {
    const char* label;
    float x;
    int16_t cell;
  };
  const float inf = std::numeric_limits<float>::infinity();
  const Row rows[] = {
      {"half", 0.5f, 16384},
      {"truncates toward zero", -0.99999f, -32767},
      {"tiny negative", -1e-6f, 0},
      {"just below full scale", 0.99999f, 32767},
      {"full scale", 1.0f, 32767},
      {"beyond plus one", 2.5f, 32767},
      {"minus one", -1.0f, -32768},
      {"beyond minus one", -3.0f, -32768},
      {"plus infinity", inf, 32767},
      {"minus infinity", -inf, -32768},
      {"NaN stores silence", std::numeric_limits<float>::quiet_NaN(), 0},
  };
  std::vector<int16_t> cells(kReverbMemoryCells, 0);
  ReverbMemory memory{0, cells.data()};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    memory.Write(7, row.x);
    EXPECT_EQ(cells[7], row.cell);
    EXPECT_EQ(memory.Read(7), static_cast<float>(row.cell) / 32768.0f);
  }
}

TEST(ReverbMemory, ValueWrittenAtOneOffsetIsFoundLaterAtAFartherOne) {
  std::vector<int16_t> cells(kReverbMemoryCells, 0);
  ReverbMemory memory{5, cells.data()}; // wraps below 0 after five steps
  memory.Write(100, 0.25f);
  for (int step = 0; step < 900; ++step) {
    memory.Advance();
  }
  EXPECT_EQ(memory.Read(1000), 0.25f);
  EXPECT_EQ(memory.Read(999), 0.0f);
  EXPECT_GE(memory.mWriteIndex, 0);
  EXPECT_LT(memory.mWriteIndex, kReverbMemoryCells);
}

TEST(ReverbMemory, HermiteReadIsHermite4OfItsFourCells) {
  // Full-scale cells of both signs push the integer steps to their largest values.
  std::vector<int16_t> cells(kReverbMemoryCells, 0);
  uint32_t seed = 3;
  for (size_t i = 0; i < cells.size(); ++i) {
    seed = seed * 1664525u + 1013904223u;
    const int16_t extreme = (seed >> 31) != 0 ? int16_t{32767} : int16_t{-32768};
    cells[i] = i % 7 < 3 ? extreme : static_cast<int16_t>(seed >> 16);
  }
  // At write index 32764 the first reads of base 0 take the last four cells, then cells on both
  // sides of the end of the ring.
  for (int32_t writeIndex : {0, 9000, kReverbMemoryCells - 4}) {
    const ReverbMemory memory{writeIndex, cells.data()};
    for (int32_t base : {0, 3912, 10202}) {
      // Integer and fractional delays, short and long.
      for (float delay = 1.0f; delay < 24000.0f; delay = delay * 1.37f + 0.113f) {
        const int32_t k = base + static_cast<int32_t>(delay);
        const float t = delay - std::floor(delay);
        const float expected = Hermite4(memory.Read(k - 1), memory.Read(k), memory.Read(k + 1), memory.Read(k + 2), t);
        ASSERT_EQ(memory.ReadHermiteSplit(k - 1, t), expected)
            << "write index " << writeIndex << " base " << base << " delay " << delay;
      }
    }
  }
}

TEST(ReverbMemory, ClearWithoutStorageDoesNothing) {
  ReverbMemory memory{1234, nullptr};
  memory.Clear();
  EXPECT_EQ(memory.mWriteIndex, 1234);

  std::vector<int16_t> cells(kReverbMemoryCells, 77);
  ReverbMemory bound{1234, cells.data()};
  bound.Clear();
  EXPECT_EQ(bound.mWriteIndex, 0);
  EXPECT_TRUE(std::all_of(cells.begin(), cells.end(), [](int16_t c) { return c == 0; }));
}

// A ring with a spare block swaps blocks on a clear and zeroes the one it gave up a little at
// every step: however soon a second clear follows the first, whether anything was written in
// between or not, every cell reads as silence, and the given-up block ends up zeroed.
TEST(ReverbMemory, ClearsWithASpareBlockLeaveEveryCellSilent) {
  struct Row {
    const char* label;
    int stepsBetween;
    bool writeBetween;
  };
  const Row rows[] = {{"second clear at once", 0, false},
                      {"written in between", 0, true},
                      {"a few steps later", 10, true},
                      {"after the spare was zeroed", 1000, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    std::vector<int16_t> first(kReverbMemoryCells, 0), second(kReverbMemoryCells, 0);
    ReverbMemory memory;
    memory.Bind(first.data(), second.data());
    const auto fill = [&memory] {
      for (int32_t offset = 0; offset < kReverbMemoryCells; ++offset) {
        memory.Write(offset, 0.5f);
      }
    };
    const auto silent = [&memory] {
      for (int32_t offset = 0; offset < kReverbMemoryCells; ++offset) {
        if (memory.Read(offset) != 0.0f) {
          return false;
        }
      }
      return true;
    };
    fill();
    memory.Clear();
    EXPECT_TRUE(silent());
    for (int step = 0; step < row.stepsBetween; ++step) {
      memory.Advance();
    }
    if (row.writeBetween) {
      fill();
    }
    memory.Clear();
    EXPECT_EQ(memory.mWriteIndex, 0);
    EXPECT_TRUE(silent());
    for (int step = 0; step < kReverbMemoryCells; ++step) {
      memory.Advance();
    }
    const auto zero = [](int16_t c) { return c == 0; };
    EXPECT_TRUE(std::all_of(first.begin(), first.end(), zero) && std::all_of(second.begin(), second.end(), zero));
  }
}

TEST(CloudyReverb, PathsArriveAfterTheirLineLengths) {
  // Modulation stretches the loop delays by up to 40 (loop 1) and 50 (loop 2) samples; at 0 they
  // are exact. The second arrival on the left comes through the loop 2 delay and vice versa.
  struct Row {
    const char* label;
    float modulation;
    long leftExtraMax;
    long rightExtraMax;
  };
  const Row rows[] = {
      {"fixed delays", 0.0f, 0, 0},
      {"half depth", 0.5f, 25, 20},
      {"full depth", 1.0f, 50, 40},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    CloudySettings s = kPlainDelays;
    s.modulation = row.modulation;
    Cloudy cloudy(s);
    Stereo io = Impulse(20000, 0, 0.25f);
    cloudy.Run(io.left, io.right);

    EXPECT_EQ(FirstAbove(io.left, 0.01f), kLeftFirst);
    EXPECT_EQ(FirstAbove(io.right, 0.01f), kRightFirst);
    EXPECT_FLOAT_EQ(io.left[kLeftFirst], 1.0f); // twice the loop output, no dry signal
    const long leftSecond = NextAbove(io.left, kLeftFirst + 1, 0.01f);
    const long rightSecond = NextAbove(io.right, kRightFirst + 1, 0.01f);
    EXPECT_GE(leftSecond, kLeftSecond);
    EXPECT_LE(leftSecond, kLeftSecond + row.leftExtraMax);
    EXPECT_GE(rightSecond, kRightSecond);
    EXPECT_LE(rightSecond, kRightSecond + row.rightExtraMax);
    if (row.modulation > 0.0f) {
      EXPECT_GT(leftSecond, kLeftSecond); // the oscillators start near their top
    }
  }
}

TEST(CloudyReverb, ResponseDoesNotDependOnBlockSize) {
  const CloudySettings s{1.0f, 0.2f, 0.8f, 0.625f, 0.7f, 1.0f};
  Cloudy reference(s);
  Stereo expected = Noise(12000, 0.5f);
  reference.Run(expected.left, expected.right, 1);

  for (int block : {0, 7, 24, 128}) {
    SCOPED_TRACE(block);
    Cloudy cloudy(s);
    Stereo io = Noise(12000, 0.5f);
    if (block == 0) {
      // A call with no samples changes nothing: same response afterwards.
      float l = 0.3f, r = -0.3f;
      cloudy.reverb.Process(&l, &r, 0);
      EXPECT_EQ(l, 0.3f);
      EXPECT_EQ(r, -0.3f);
      EXPECT_TRUE(cloudy.MemoryIsSilent());
      cloudy.Run(io.left, io.right, 1);
    } else {
      cloudy.Run(io.left, io.right, block);
    }
    EXPECT_EQ(io.left, expected.left);
    EXPECT_EQ(io.right, expected.right);
  }
}

TEST(CloudyReverb, AmountZeroPassesDryWhileTheLoopsKeepRunning) {
  Cloudy cloudy({0.0f, 0.2f, 0.9f, 0.625f, 0.7f, 1.0f});
  const Stereo dry = Noise(4800, 0.5f);
  Stereo io = dry;
  cloudy.Run(io.left, io.right);
  EXPECT_EQ(io.left, dry.left);
  EXPECT_EQ(io.right, dry.right);
  EXPECT_FALSE(cloudy.MemoryIsSilent());

  // Turning the amount up now plays the tail that built up meanwhile.
  cloudy.reverb.SetAmount(1.0f);
  Stereo tail = Silence(4800);
  cloudy.Run(tail.left, tail.right);
  EXPECT_GT(Rms(tail.left), 1e-3);
  EXPECT_GT(Rms(tail.right), 1e-3);
}

TEST(CloudyReverb, DecayLengthensWithReverbTime) {
  // Reverb time 0 leaves no feedback: the diffused input dies out within a fraction of a second
  // (the 16-bit cells truncate the last of the allpass ringing to exact zeros).
  struct Row {
    const char* label;
    float reverbTime;
  };
  const Row rows[] = {{"none", 0.0f}, {"short", 0.3f}, {"medium", 0.6f}, {"long", 0.95f}};
  double previousT60 = 0.0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    Cloudy cloudy({1.0f, 0.5f, row.reverbTime, 0.625f, 0.7f, 0.0f});
    Stereo io = Impulse(96000);
    cloudy.Run(io.left, io.right);
    const std::span<const float> late = std::span<const float>(io.left).subspan(48000);
    if (row.reverbTime == 0.0f) {
      EXPECT_EQ(Peak(late), 0.0);
      continue;
    }
    EXPECT_GT(Peak(late), 0.0);
    const double t60 = EstimateT60(io.left, 48000.0, 0.05, 5.0, 30.0);
    EXPECT_GT(t60, previousT60);
    previousT60 = t60;
  }
}

TEST(CloudyReverb, ClearingTheMemoryCutsTheTail) {
  // The cleared memory holds nothing; only the low-pass states still carry the last input,
  // which dies away within a few samples, so the tail falls by far more than 20 dB.
  const CloudySettings s{1.0f, 0.2f, 0.9f, 0.625f, 0.7f, 1.0f};
  Cloudy kept(s), cleared(s);
  Stereo a = Noise(9600, 0.5f), b = Noise(9600, 0.5f);
  kept.Run(a.left, a.right);
  cleared.Run(b.left, b.right);
  cleared.reverb.Memory().Clear();
  EXPECT_TRUE(cleared.MemoryIsSilent());

  Stereo keptTail = Silence(9600), clearedTail = Silence(9600);
  kept.Run(keptTail.left, keptTail.right);
  cleared.Run(clearedTail.left, clearedTail.right);
  EXPECT_GT(Rms(clearedTail.left), 0.0); // the low-pass states were not cleared
  EXPECT_LT(Rms(clearedTail.left), 0.1 * Rms(keptTail.left));
  EXPECT_LT(Rms(clearedTail.right), 0.1 * Rms(keptTail.right));
}

TEST(CloudyReverb, RecoversFromNonFiniteInput) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Row {
    const char* label;
    float bad;
  };
  const Row rows[] = {{"NaN", std::numeric_limits<float>::quiet_NaN()},
                      {"plus infinity", inf},
                      {"minus infinity", -inf},
                      {"largest float", std::numeric_limits<float>::max()}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    Cloudy cloudy({1.0f, 0.2f, 0.9f, 0.625f, 0.7f, 1.0f});
    Stereo warm = Noise(4800, 0.5f);
    cloudy.Run(warm.left, warm.right);
    float l = row.bad, r = row.bad;
    cloudy.reverb.Process(&l, &r, 1);

    Stereo after = Noise(48000, 0.5f, 7);
    cloudy.Run(after.left, after.right);
    EXPECT_TRUE(AllFinite(after.left));
    EXPECT_TRUE(AllFinite(after.right));
    const auto last = [](const std::vector<float>& x) { return std::span<const float>(x).last(4800); };
    EXPECT_GT(Rms(last(after.left)), 0.01);
    EXPECT_GT(Rms(last(after.right)), 0.01);
  }
}

TEST(CloudyReverb, ProcessAllocatesNothing) {
  Cloudy cloudy({1.0f, 0.2f, 0.9f, 0.625f, 0.7f, 1.0f});
  Stereo io = Noise(4800, 0.5f);
  AllocationCounter counter;
  cloudy.Run(io.left, io.right);
  cloudy.reverb.Memory().Clear();
  cloudy.reverb.SetReverbTime(0.5f);
  EXPECT_EQ(counter.Count(), 0u);
}

} // namespace
} // namespace orvelle::test
