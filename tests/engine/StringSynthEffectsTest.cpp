// The string-synth effects on their own: the vowel filter's formant peaks against Position, and
// the chorus and ensemble lines in the shared memory (transparency, tap window, 16-bit stores).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "engine/EngineTypes.h"
#include "engine/stringsynth/FormantFilter.h"
#include "engine/stringsynth/StringSynthChorus.h"
#include "engine/stringsynth/StringSynthEnsemble.h"
#include "tests/support/AudioAnalysis.h"

namespace orvelle::test {
namespace {

constexpr double kRate = 48000.0;
constexpr double kPi = 3.14159265358979323846;

struct Stereo {
  std::vector<float> main;
  std::vector<float> aux;
};

// A sine into main alone, through a fresh filter in engine blocks; both outputs.
Stereo FormantResponse(float position, float scale, float q, double hz, size_t frames) {
  FormantFilter filter;
  filter.Init();
  Stereo out{std::vector<float>(frames), std::vector<float>(frames, 0.0f)};
  for (size_t i = 0; i < frames; ++i) {
    out.main[i] = static_cast<float>(std::sin(2.0 * kPi * hz * static_cast<double>(i) / kRate));
  }
  for (size_t at = 0; at < frames; at += kEngineBlockSize) {
    const int n = static_cast<int>(std::min<size_t>(kEngineBlockSize, frames - at));
    filter.Process(position, scale, q, out.main.data() + at, out.aux.data() + at, n);
  }
  // The settled second half only.
  out.main.erase(out.main.begin(), out.main.begin() + static_cast<long>(frames / 2));
  out.aux.erase(out.aux.begin(), out.aux.begin() + static_cast<long>(frames / 2));
  return out;
}

// Gain of main + aux for a unit sine (RMS ratio).
double FormantGain(float position, float scale, float q, double hz) {
  const Stereo s = FormantResponse(position, scale, q, hz, 16384);
  std::vector<float> sum(s.main.size());
  for (size_t i = 0; i < sum.size(); ++i) {
    sum[i] = s.main[i] + s.aux[i];
  }
  return Rms(sum) * std::sqrt(2.0);
}

// Position sweeps the three band-pass peaks through the vowels (never reaching the last), each
// scaled by the model's frequency scale, with half the band's centre gain q in the sum; far from
// every formant nothing passes.
TEST(StringSynthFormant, PeaksMoveWithPosition) {
  const double vowels[5][3] = {
      {700, 1100, 2400}, {500, 1300, 1700}, {400, 2000, 2500}, {600, 800, 2400}, {300, 900, 2200}};
  struct Row {
    float position;
    float scale;
    float q;
  };
  const Row rows[] = {{0.0f, 1.0f, 25.0f},    {0.25f, 1.0f, 25.0f}, {0.5f, 1.0f, 25.0f},
                      {0.9995f, 1.0f, 25.0f}, {0.0f, 1.1f, 10.0f},  {0.9995f, 1.1f, 10.0f}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "position " << row.position << ", scale " << row.scale);
    const double a = row.position * 3.999;
    const int m = static_cast<int>(a);
    const double f = a - m;
    double peaks[3];
    for (int k = 0; k < 3; ++k) {
      peaks[k] = (vowels[m][k] + (vowels[m + 1][k] - vowels[m][k]) * f) * row.scale;
    }
    for (int k = 0; k < 3; ++k) {
      SCOPED_TRACE(peaks[k]);
      const double gain = FormantGain(row.position, row.scale, row.q, peaks[k]);
      // Within 30 % of q/2: the neighbouring bands add their skirts with their own phase.
      EXPECT_NEAR(gain, 0.5 * row.q, 0.15 * row.q);
      EXPECT_GT(gain, 1.5 * FormantGain(row.position, row.scale, row.q, peaks[k] * 0.9));
      EXPECT_GT(gain, 1.5 * FormantGain(row.position, row.scale, row.q, peaks[k] * 1.1));
    }
    EXPECT_LT(FormantGain(row.position, row.scale, row.q, 9000.0), 0.05 * 0.5 * row.q);
  }
}

// The first formant is panned mostly to aux (0.8 against 0.2), the third mostly to main.
TEST(StringSynthFormant, FirstFormantRightThirdLeft) {
  const Stereo f1 = FormantResponse(0.0f, 1.0f, 25.0f, 700.0, 16384);
  EXPECT_NEAR(Rms(f1.aux) / Rms(f1.main), 4.0, 1.0);
  const Stereo f3 = FormantResponse(0.0f, 1.0f, 25.0f, 2400.0, 16384);
  EXPECT_NEAR(Rms(f3.main) / Rms(f3.aux), 4.0, 1.0);
}

// One of the two memory effects on its own memory, set as the section sets it from Position.
struct LineEffect {
  enum class EKind { kChorus, kEnsemble };

  LineEffect(EKind k, float position) : kind(k) {
    if (kind == EKind::kChorus) {
      chorus->Init(memory.data());
      chorus->SetAmount(position);
      chorus->SetDepth((0.5f * position + 0.15f) * 384.0f);
    } else {
      ensemble->Init(memory.data());
      ensemble->SetAmount((2.0f - position) * position);
      ensemble->SetDepth((0.8f * position * position + 0.2f) * 128.0f);
    }
  }

  // Processes both channels in place in engine blocks.
  void Process(Stereo& s) {
    for (size_t at = 0; at < s.main.size(); at += kEngineBlockSize) {
      const int n = static_cast<int>(std::min<size_t>(kEngineBlockSize, s.main.size() - at));
      if (kind == EKind::kChorus) {
        chorus->Process(s.main.data() + at, s.aux.data() + at, n);
      } else {
        ensemble->Process(s.main.data() + at, s.aux.data() + at, n);
      }
    }
  }

  EKind kind;
  std::vector<int16_t> memory = std::vector<int16_t>(kSharedMemoryCells);
  std::unique_ptr<StringSynthChorus> chorus = std::make_unique<StringSynthChorus>();
  std::unique_ptr<StringSynthEnsemble> ensemble = std::make_unique<StringSynthEnsemble>();
};

// At Position 0 both pass the signal through unchanged, to the last bit.
TEST(StringSynthLineEffects, TransparentAtPositionZero) {
  for (auto kind : {LineEffect::EKind::kChorus, LineEffect::EKind::kEnsemble}) {
    LineEffect effect(kind, 0.0f);
    Stereo s{std::vector<float>(9600), std::vector<float>(9600)};
    uint32_t seed = 1;
    for (size_t i = 0; i < s.main.size(); ++i) {
      seed = seed * 1664525u + 1013904223u;
      s.main[i] = static_cast<float>(seed >> 8) * 0x1p-23f - 1.0f;
      s.aux[i] = 0.5f * s.main[i];
    }
    const Stereo dry = s;
    effect.Process(s);
    EXPECT_EQ(s.main, dry.main);
    EXPECT_EQ(s.aux, dry.aux);
  }
}

// At the top Position a click comes out at once at half its level (the dry share) and then only
// as echoes inside the taps' window; the echoes carry the click as stored in 16 bits, clipped to
// the 16-bit range, so a click at or beyond full scale echoes at full scale with its own sign.
TEST(StringSynthLineEffects, ClickEchoesInsideTheTapWindowClippedTo16Bits) {
  struct Kind {
    LineEffect::EKind kind;
    long first, last; // echo window in samples
    double wet;       // echo sum per stored unit, on each side
  };
  const Kind kinds[] = {{LineEffect::EKind::kChorus, 800 - 250 - 1, 1200 + 250 + 1, 1.0},
                        {LineEffect::EKind::kEnsemble, 1024 - 141 - 1, 1024 + 141 + 1, 0.99}};
  struct Click {
    float value;
    double stored;
  };
  const Click clicks[] = {{0.5f, 0.5}, {1.0f, 32767.0 / 32768.0}, {3.0f, 32767.0 / 32768.0}, {-3.0f, -1.0}};
  for (const Kind& k : kinds) {
    for (const Click& click : clicks) {
      SCOPED_TRACE(testing::Message() << (k.kind == LineEffect::EKind::kChorus ? "chorus" : "ensemble") << ", click "
                                      << click.value);
      LineEffect effect(k.kind, 0.9995f);
      Stereo s{std::vector<float>(2400, 0.0f), std::vector<float>(2400, 0.0f)};
      s.main[0] = s.aux[0] = click.value;
      effect.Process(s);
      for (const std::vector<float>* side : {&s.main, &s.aux}) {
        const std::vector<float>& out = *side;
        EXPECT_NEAR(out[0], 0.5 * click.value, 1e-3 * std::abs(click.value));
        double inside = 0.0;
        double outside = 0.0;
        for (long i = 1; i < static_cast<long>(out.size()); ++i) {
          (i >= k.first && i <= k.last ? inside : outside) += std::abs(out[static_cast<size_t>(i)]);
        }
        EXPECT_EQ(outside, 0.0);
        double sum = 0.0;
        for (long i = k.first; i <= k.last; ++i) {
          sum += out[static_cast<size_t>(i)];
        }
        // 3 %: the moving taps stretch or squeeze the echo a little.
        EXPECT_NEAR(sum, k.wet * click.stored, 0.03 * std::abs(click.stored));
      }
    }
  }
}

// Over more than one turn of the slowest sweep (about 5 s), full-scale noise at the top Position
// comes out finite and bounded, the sine reads wrapping with the phases.
TEST(StringSynthLineEffects, LongNoiseRenderStaysFiniteAndBounded) {
  for (auto kind : {LineEffect::EKind::kChorus, LineEffect::EKind::kEnsemble}) {
    LineEffect effect(kind, 1.0f);
    Stereo s{std::vector<float>(static_cast<size_t>(5.5 * kRate)), std::vector<float>(static_cast<size_t>(5.5 * kRate))};
    uint32_t seed = 3;
    for (size_t i = 0; i < s.main.size(); ++i) {
      seed = seed * 1664525u + 1013904223u;
      s.main[i] = static_cast<float>(seed >> 8) * 0x1p-23f - 1.0f;
      s.aux[i] = -s.main[i];
    }
    effect.Process(s);
    EXPECT_TRUE(AllFinite(s.main) && AllFinite(s.aux));
    // Dry half plus at most three full-scale taps at 0.33 each.
    EXPECT_LE(Peak(s.main), 1.5);
    EXPECT_LE(Peak(s.aux), 1.5);
  }
}

} // namespace
} // namespace orvelle::test
