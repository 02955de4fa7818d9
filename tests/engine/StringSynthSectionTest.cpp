// The string-synth section rendered block by block as the voice engine drives it: group envelopes,
// chord voicings, registrations, chords strummed over consecutive blocks, and what an effect
// change does to the shared memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/DenormalGuard.h"
#include "engine/VoiceEngine.h"
#include "engine/stringsynth/StringSynthSection.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/AudioAnalysis.h"

namespace orvelle::test {
namespace {

constexpr double kRate = 48000.0;
constexpr int kBlock = kEngineBlockSize;

struct Stereo {
  std::vector<float> main;
  std::vector<float> aux;
};

double NoteHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// One section on its own shared memory, fed in engine blocks of 24 with a silent input.
struct SectionRig {
  SectionRig(int fx, int groups) {
    section->Init(memory.data());
    section->SetFx(fx);
    section->SetPolyphony(groups);
  }

  // Renders whole blocks covering seconds; the first block strums when strum is set.
  Stereo Render(double seconds, bool strum = false) {
    DenormalGuard flush; // as the audio block renders
    const int blocks = static_cast<int>(std::ceil(seconds * kRate / kBlock));
    Stereo out{std::vector<float>(blocks * kBlock), std::vector<float>(blocks * kBlock)};
    for (int b = 0; b < blocks; ++b) {
      performance.mStrum = strum && b == 0;
      section->Process(performance, patch, input.data() + b * kBlock, out.main.data() + b * kBlock,
                       out.aux.data() + b * kBlock, kBlock);
    }
    return out;
  }

  // Strums note into each group in turn, each ringing out alone before the next: every group
  // then sounds note from its first block, and the limiter has seen no overlapping groups.
  void Prime(float note) {
    const float damping = patch.mDamping;
    patch.mDamping = 0.0f; // 0.185 s from strum to silence
    performance.mNote = note;
    for (int g = 0; g < StringSynthSection::kMaxGroups; ++g) {
      Render(0.2, true);
    }
    patch.mDamping = damping;
  }

  std::vector<int16_t> memory = std::vector<int16_t>(kSharedMemoryCells);
  std::unique_ptr<StringSynthSection> section = std::make_unique<StringSynthSection>();
  std::vector<float> input = std::vector<float>(static_cast<size_t>(kRate * 10), 0.0f);
  PerformanceInput performance;
  ResonatorPatch patch;
};

// Magnitude of a component summed over both channels.
double Magnitude(const Stereo& s, double hz) { return ToneMagnitude(s.main, kRate, hz) + ToneMagnitude(s.aux, kRate, hz); }

// Each strum starts a group with a linear attack to 1 and a decay along (1 - t)^4 to 0, both
// timed by Damping; the envelope then rests at silence. Measured on one voice whose saw has a
// period of exactly one block, so the RMS of each block follows the group gain.
TEST(StringSynthSection, EnvelopeRisesLinearlyAndDecaysQuartically) {
  struct Row {
    float damping;
    double attackSeconds;
    double decaySeconds;
  };
  const Row rows[] = {{0.0f, 0.005, 0.18}, {0.6f, 0.005 * std::pow(2.0, 1.6), 0.18 * std::pow(2.0, 4.2)},
                      {0.8f, 0.005 * std::pow(2.0, 4.8), 0.18 * std::pow(2.0, 5.6)}};
  // With four groups the strum goes to group 1, whose second voice (0.01 semitone up, no double
  // octave) is alone on aux; at the top Brightness it plays a saw an octave up, here 2000 Hz.
  const float note = static_cast<float>(69.0 + 12.0 * std::log2(1000.0 / 440.0) - 0.01);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.damping);
    SectionRig rig(kFxChorus, 4);
    rig.patch.mPosition = 0.0f; // the chorus passes the signal unchanged
    rig.patch.mBrightness = 0.9995f;
    rig.patch.mDamping = row.damping;
    rig.Prime(note);
    const Stereo out = rig.Render(row.attackSeconds + 0.8 * row.decaySeconds, true);

    std::vector<double> level;
    for (size_t b = 0; b * kBlock < out.aux.size(); ++b) {
      level.push_back(Rms(std::span<const float>(out.aux).subspan(b * kBlock, kBlock)));
    }
    const double full = *std::max_element(level.begin(), level.end());
    // The gains glide across each block, so a block's RMS is the envelope at its centre one block
    // later.
    auto at = [&](double seconds) {
      const size_t b = static_cast<size_t>(std::lround(seconds * kRate / kBlock + 0.5));
      return level[std::min(b, level.size() - 1)] / full;
    };
    for (double u : {0.25, 0.5, 0.75}) {
      SCOPED_TRACE(u);
      // 0.03: the limiter's soft curve bends a full-level block by about 1 %; the shortest attack
      // spans only ten blocks.
      EXPECT_NEAR(at(u * row.attackSeconds), u, 0.03 + 0.15 * (row.attackSeconds < 0.01));
      const double expected = std::pow(1.0 - u, 4.0);
      EXPECT_NEAR(at(row.attackSeconds + u * row.decaySeconds), expected, 0.005 + 0.05 * expected);
    }
    if (row.damping == 0.0f) {
      rig.Render(0.05); // past the end of the decay
      const Stereo after = rig.Render(0.2);
      EXPECT_LT(Peak(after.aux), 1e-5 * full);
      EXPECT_LT(Peak(after.main), 1e-5 * full);
    }
  }
}

// From Damping 0.98 + 1/55 on every group's gain is 1 throughout: a steady tone from the first
// blocks. The sus4 voicing has no detuned pairs, whose slow beating would move the level.
TEST(StringSynthSection, TopDampingHoldsASteadyTone) {
  SectionRig rig(kFxChorus, 4);
  rig.patch.mPosition = 0.0f;
  rig.patch.mDamping = 0.9995f;
  rig.performance.mChord = 2;
  rig.Prime(69.0f);
  const Stereo out = rig.Render(3.0, true);
  const auto window = [&](double seconds) {
    return Rms(std::span<const float>(out.main).subspan(static_cast<size_t>(seconds * kRate), 4800));
  };
  const double early = window(0.05);
  ASSERT_GT(early, 1e-3);
  // 5 %: the limiter's one-second release still settles on the droning groups; without the floor
  // the 21 s decay of Damping 0.98 would have lost 44 % by then.
  EXPECT_NEAR(window(2.8) / early, 1.0, 0.05);
}

// With one group the eight voices of each chord sound as spectral peaks at the chord's offsets
// from the note, and nothing stands at the other semitones of the span.
TEST(StringSynthSection, OneGroupPlaysEachChordOfTheTable) {
  const std::vector<std::vector<double>> chords = {
      {-12, -0.01, 0, 0.01, 0.02, 11.99, 12, 24}, {-12, -5.01, -5, 0, 7, 12, 19, 24},
      {-12, -5, 0, 5, 7, 12, 17, 24},             {-12, -5, 0, 0.01, 3, 12, 19, 24},
      {-12, -5.01, -5, 0, 3, 10, 19, 24},         {-12, -5, 0, 3, 10, 14, 19, 24},
      {-12, -5.01, -5, 0, 3, 10, 17, 24},         {-12, -5, 0, 2, 9, 16, 19, 24},
      {-12, -5, 0, 4, 11, 14, 19, 24},            {-12, -5, 0, 4, 7, 11, 19, 24},
      {-12, -5, 0, 4, 7, 12, 19, 24}};
  constexpr double kNote = 60.0;
  for (size_t chord = 0; chord < chords.size(); ++chord) {
    SCOPED_TRACE(testing::Message() << "chord " << chord);
    SectionRig rig(kFxChorus, 1);
    rig.patch.mPosition = 0.0f;
    rig.patch.mBrightness = 0.0f; // the fundamentals' filtered squares: odd harmonics only
    rig.patch.mDamping = 0.9995f;
    rig.performance.mChord = static_cast<int>(chord);
    rig.performance.mNote = static_cast<float>(kNote);
    rig.Render(0.05, true);
    const Stereo out = rig.Render(0.5);

    double weakest = 1e30;
    for (double offset : chords[chord]) {
      weakest = std::min(weakest, Magnitude(out, NoteHz(kNote + offset)));
    }
    ASSERT_GT(weakest, 0.0);
    for (int semitone = -12; semitone <= 24; ++semitone) {
      bool expected = false;
      for (double offset : chords[chord]) {
        for (double harmonic : {1.0, 3.0, 5.0, 7.0}) {
          expected = expected || std::abs(offset + 12.0 * std::log2(harmonic) - semitone) < 0.5;
        }
      }
      if (!expected) {
        SCOPED_TRACE(semitone);
        EXPECT_LT(Magnitude(out, NoteHz(kNote + semitone)), 0.1 * weakest);
      }
    }
  }
}

// Brightness 0 plays only the fundamental's filtered square (odd harmonics); the top value plays
// nearly only the double-octave saw, which the two lowest voices of a group among several play an
// octave up instead. Four groups, Octave chord: aux holds voice 1 (+0.01, two oscillators), main
// voices 0 (+0, two oscillators) and 2 (+12, three).
TEST(StringSynthSection, RegistrationsAtBothBrightnessEnds) {
  struct Row {
    float brightness;
    bool onAux;
    double harmonic; // of the note's frequency
    bool present;
  };
  const Row rows[] = {
      {0.0f, true, 1, true},     {0.0f, true, 2, false},    {0.0f, true, 3, true},    {0.0f, true, 4, false},
      {0.0f, false, 1, true},    {0.0f, false, 2, true},    {0.0f, false, 4, false},  {0.0f, false, 8, false},
      {0.9995f, true, 1, false}, {0.9995f, true, 3, false}, {0.9995f, true, 2, true}, {0.9995f, true, 4, true},
      {0.9995f, false, 1, false}, {0.9995f, false, 3, false}, {0.9995f, false, 2, true},
      {0.9995f, false, 8, true},  {0.9995f, false, 16, true},
  };
  constexpr double kNote = 57.0;
  for (float brightness : {0.0f, 0.9995f}) {
    SectionRig rig(kFxChorus, 4);
    rig.patch.mPosition = 0.0f;
    rig.patch.mBrightness = brightness;
    rig.patch.mDamping = 0.7f; // 5.4 s decay, and the other groups stay silent
    rig.Prime(static_cast<float>(kNote));
    const Stereo out = rig.Render(0.5, true);
    for (bool onAux : {true, false}) {
      const std::vector<float>& channel = onAux ? out.aux : out.main;
      const double root = NoteHz(kNote + (onAux ? 0.01 : 0.0));
      double strongest = 0.0;
      for (const Row& row : rows) {
        if (row.brightness == brightness && row.onAux == onAux && row.present) {
          strongest = std::max(strongest, ToneMagnitude(channel, kRate, row.harmonic * root));
        }
      }
      for (const Row& row : rows) {
        if (row.brightness != brightness || row.onAux != onAux) {
          continue;
        }
        SCOPED_TRACE(testing::Message() << "brightness " << brightness << (onAux ? " aux" : " main") << " harmonic "
                                        << row.harmonic);
        const double m = ToneMagnitude(channel, kRate, row.harmonic * root);
        if (row.present) {
          EXPECT_GT(m, 0.05 * strongest);
        } else {
          EXPECT_LT(m, 0.01 * strongest);
        }
      }
    }
  }
}

// Four notes in one go strum in four consecutive engine blocks (two with two groups); every group
// keeps the note its strum brought.
TEST(StringSynthSection, ChordOverConsecutiveBlocksKeepsEveryNote) {
  constexpr int kNotes[4] = {57, 62, 66, 71};
  for (int groups : {2, 4}) {
    for (bool afterEarlierNote : {false, true}) {
      SCOPED_TRACE(testing::Message() << groups << " groups" << (afterEarlierNote ? ", after an earlier note" : ""));
      auto engine = std::make_unique<VoiceEngine>();
      const float patch[4] = {0.5f, 0.0f, 0.7f, 0.0f}; // filtered squares, 5.4 s decay, dry chorus
      for (int i = 0; i < 4; ++i) {
        engine->SetPatchValue(i, patch[i]);
      }
      engine->Init(static_cast<float>(kRate));
      engine->SetModel(kModelStrSynChorus);
      engine->SetPolyphony(groups);
      engine->SetFm(0.5f);
      engine->SetLevel(1.0f);
      DenormalGuard flush;
      std::vector<float> left(static_cast<size_t>(0.4 * kRate)), right(left.size());
      engine->Render(nullptr, left.data(), right.data(), 480);
      if (afterEarlierNote) {
        engine->NoteOn(50, 1.0f);
        engine->Render(nullptr, left.data(), right.data(), static_cast<unsigned>(left.size()));
      }
      for (int i = 0; i < groups; ++i) {
        engine->NoteOn(kNotes[i], 1.0f);
      }
      engine->Render(nullptr, left.data(), right.data(), static_cast<unsigned>(left.size()));
      double loudest = 0.0;
      double softest = 1e30;
      for (int i = 0; i < groups; ++i) {
        const double m = ToneMagnitude(left, kRate, NoteHz(kNotes[i])) + ToneMagnitude(right, kRate, NoteHz(kNotes[i]));
        loudest = std::max(loudest, m);
        softest = std::min(softest, m);
      }
      EXPECT_GT(softest, 0.25 * loudest);
    }
  }
}

// An effect change that lays the shared memory out differently clears it before the new effect
// runs: the new effect never plays the old one's leftovers. Reverb to Reverb 2 keeps the tail.
TEST(StringSynthSection, EffectChangeClearsTheMemoryUnlessTheLayoutStays) {
  struct Row {
    int from;
    int to;
    bool kept;
  };
  const Row rows[] = {{kFxReverb, kFxReverb2, true},  {kFxChorus, kFxEnsemble, false},
                      {kFxEnsemble, kFxChorus, false}, {kFxChorus, kFxReverb, false},
                      {kFxReverb2, kFxEnsemble, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.from << " to " << row.to);
    SectionRig rig(row.from, 1);
    rig.patch.mPosition = 0.9995f;
    uint32_t seed = 7;
    for (size_t i = 0; i < 4800; ++i) {
      seed = seed * 1664525u + 1013904223u;
      rig.input[i] = static_cast<float>(seed >> 8) * 0x1p-24f - 0.5f;
    }
    rig.Render(0.1); // the groups are silent: only the input reaches the effect
    std::fill(rig.input.begin(), rig.input.begin() + 4800, 0.0f);
    rig.section->SetFx(row.to);
    const Stereo tail = rig.Render(0.05);
    if (row.kept) {
      EXPECT_GT(Rms(tail.main), 1e-3);
    } else {
      EXPECT_EQ(Peak(tail.main), 0.0);
      EXPECT_EQ(Peak(tail.aux), 0.0);
    }
  }
}

// Every model change goes through the section's restart, which clears the whole shared memory, so
// even a change within one effect family starts from (near) silence.
TEST(StringSynthSection, ModelChangeStartsFromSilence) {
  const int changes[][2] = {{kModelStrSynReverb, kModelStrSynReverb2}, {kModelStrSynChorus, kModelStrSynEnsemble}};
  for (const auto& change : changes) {
    SCOPED_TRACE(change[0]);
    auto engine = std::make_unique<VoiceEngine>();
    engine->SetPatchValue(3, 0.9995f); // the most effect
    engine->Init(static_cast<float>(kRate));
    engine->SetModel(change[0]);
    engine->SetLevel(1.0f);
    DenormalGuard flush;
    std::vector<float> left(9600), right(9600);
    engine->NoteOn(60, 1.0f);
    engine->Render(nullptr, left.data(), right.data(), 9600);
    const double before = Rms(left);
    ASSERT_GT(before, 1e-3);
    engine->SetModel(change[1]);
    engine->Render(nullptr, left.data(), right.data(), 9600);
    // The reverb's two low-pass states outlive the restart, a tail below -50 dB.
    EXPECT_LT(Rms(left), 0.003 * before);
    EXPECT_LT(Rms(right), 0.003 * before);
  }
}

// Rendering every model, strums, effect memory clears included, never allocates.
TEST(StringSynthSection, RendersWithoutAllocating) {
  for (int model = kModelStrSynFormant; model <= kModelStrSynReverb2; ++model) {
    SCOPED_TRACE(model);
    auto engine = std::make_unique<VoiceEngine>();
    engine->Init(static_cast<float>(kRate));
    engine->SetPolyphony(4);
    std::vector<float> left(4800), right(4800);
    AllocationCounter counter;
    engine->SetModel(model);
    for (int note : {48, 55, 60, 64}) {
      engine->NoteOn(note, 1.0f);
    }
    engine->Render(nullptr, left.data(), right.data(), 4800);
    EXPECT_EQ(counter.Count(), 0u);
  }
}

} // namespace
} // namespace orvelle::test
