// The exciter modes drive every resonator model as the plug-in plays them: a strike, a delayed
// pluck, a particle train while the key is held, endless flow and noise, and External's silence.
// Then every model, exciter mode and polyphony at the ends of the knobs stays finite.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "tests/support/AudioAnalysis.h"
#include "tests/support/PluginRenderer.h"

namespace orvelle::test {
namespace {

constexpr double kRate = 48000.0;
constexpr int kNote = 57;
constexpr int kLeadIn = 64; // one host block before the note, for the model change to land

struct Setting {
  int param;
  double value;
};

std::unique_ptr<PluginRenderer> Prepare(int model, int mode, const std::vector<Setting>& settings) {
  auto r = std::make_unique<PluginRenderer>(kRate);
  r->Set(kModel, model);
  r->Set(kExciterMode, mode);
  r->Set(kStructure, 0.25);
  for (const Setting& s : settings) {
    r->Set(s.param, s.value);
  }
  r->Render(kLeadIn);
  return r;
}

// The left channel from seconds from to to after the note. With one voice it carries each model's
// main output (the right one holds the negated reverb side of model 5, which would cancel it).
std::vector<float> Left(const PluginRenderer& r, double from, double to) {
  const auto start = r.Left().begin() + kLeadIn;
  return {start + static_cast<long>(from * kRate), start + static_cast<long>(to * kRate)};
}

class ModelSoundExciter : public testing::TestWithParam<int> {
protected:
  int Model() const { return GetParam(); }
};

// Mallet: one impulse per note, so the model sounds at once and then only rings out. (Friction 1
// gives the softest strike, which keeps the output limiter out of the measurements.)
TEST_P(ModelSoundExciter, MalletStrikesOnce) {
  auto r = Prepare(Model(), kExciterMallet, {{kDamping, 0.4}, {kFriction, 1.0}});
  r->NoteOn(kNote);
  r->Render(static_cast<int>(0.8 * kRate));
  const std::vector<float> all = Left(*r, 0.0, 0.8);
  ASSERT_TRUE(r->AllFinite());
  const double peak = Peak(all);
  ASSERT_GT(peak, 1e-4);
  EXPECT_LT(FirstAbove(all, static_cast<float>(0.1 * peak)), 480); // within 10 ms
  EXPECT_LT(Rms(Left(*r, 0.6, 0.8)), 0.5 * Rms(Left(*r, 0.0, 0.2)));
}

// Plectrum: a small pre-pulse at the note, the main pulse 63 samples later at Impact Hardness 0
// and 4159 samples later at 1.
TEST_P(ModelSoundExciter, PlectrumReleasesAfterItsDelay) {
  struct Row {
    double hardness;
    long earliest;
    long latest;
  };
  const Row rows[] = {{0.0, 0, 400}, {1.0, 4159, 4159 + 400}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.hardness);
    auto r = Prepare(Model(), kExciterPlectrum, {{kImpactHardness, row.hardness}, {kDamping, 0.4}, {kFriction, 1.0}});
    r->NoteOn(kNote);
    r->Render(static_cast<int>(0.3 * kRate));
    ASSERT_TRUE(r->AllFinite());
    const std::vector<float> all = Left(*r, 0.0, 0.3);
    const double peak = Peak(all);
    ASSERT_GT(peak, 1e-4);
    const long onset = FirstAbove(all, static_cast<float>(0.3 * peak));
    EXPECT_GE(onset, row.earliest);
    EXPECT_LE(onset, row.latest);
  }
}

// Particles: with Impact Hardness 1 the train does not fade and goes on while the key is held;
// released, it stops and the model rings out (the sympathetic strings ring for seconds whatever
// the Damping, so there only the held train is measured).
TEST_P(ModelSoundExciter, ParticlesRainWhileTheKeyIsHeld) {
  double late[2] = {};
  for (bool held : {true, false}) {
    SCOPED_TRACE(held ? "held" : "released");
    auto r = Prepare(Model(), kExciterParticles, {{kImpactHardness, 1.0}, {kDamping, 0.3}});
    r->NoteOn(kNote);
    r->Render(static_cast<int>(0.1 * kRate));
    if (!held) {
      r->NoteOff(kNote);
    }
    r->Render(static_cast<int>(1.1 * kRate));
    ASSERT_TRUE(r->AllFinite());
    late[held ? 0 : 1] = Rms(Left(*r, 0.7, 1.2));
  }
  EXPECT_GT(late[0], 1e-4);
  if (Model() != kModelSympathetic && Model() != kModelSympQuant) {
    EXPECT_GT(late[0], 10.0 * late[1]);
  }
}

// Flow and Noise excite without end, whatever the gate, so every model keeps sounding. (Flow at
// Impact Hardness 0 is a level that flips a few times a second, which a resonator may not hear
// for a while; from 0.5 on it flips many times per period.)
TEST_P(ModelSoundExciter, FlowAndNoiseKeepSounding) {
  for (int mode : {kExciterFlow, kExciterNoise}) {
    for (double hardness : {0.5, 1.0}) {
      SCOPED_TRACE(testing::Message() << (mode == kExciterFlow ? "Flow" : "Noise") << ", hardness " << hardness);
      auto r = Prepare(Model(), mode, {{kImpactHardness, hardness}, {kDamping, 0.3}});
      r->NoteOn(kNote);
      r->Render(static_cast<int>(0.1 * kRate));
      r->NoteOff(kNote);
      r->Render(static_cast<int>(1.1 * kRate));
      ASSERT_TRUE(r->AllFinite());
      const double early = Rms(Left(*r, 0.0, 0.2));
      ASSERT_GT(early, 1e-4);
      EXPECT_GT(Rms(Left(*r, 1.0, 1.2)), 0.2 * early);
    }
  }
}

// External: no internal excitation at all; without input and without impact the model is silent,
// the impact burst still sounds, and an input signal drives the model.
TEST_P(ModelSoundExciter, ExternalPlaysOnlyImpactAndInput) {
  struct Row {
    const char* label;
    double hardness;
    bool input;
    bool sounds;
  };
  const Row rows[] = {{"nothing", 0.0, false, false}, {"impact", 0.8, false, true}, {"input", 0.0, true, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    auto r = Prepare(Model(), kExciterExternal, {{kImpactHardness, row.hardness}, {kFriction, 1.0}});
    const int frames = static_cast<int>(0.3 * kRate);
    std::vector<double> input(static_cast<size_t>(kLeadIn + frames), 0.0);
    if (row.input) {
      r->Plugin().SetInChansConnected(2);
      r->Set(kInternalExciter, 0.0);
      r->Set(kInputMix, 1.0);
      for (size_t i = kLeadIn; i < kLeadIn + 240; ++i) {
        input[i] = (i % 2 == 0) ? 0.5 : -0.5; // a short burst
      }
    }
    r->NoteOn(kNote);
    r->Render(frames, &input);
    ASSERT_TRUE(r->AllFinite());
    const double peak = Peak(Left(*r, 0.0, 0.3));
    if (row.sounds) {
      EXPECT_GT(peak, 1e-4);
    } else {
      EXPECT_EQ(peak, 0.0);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Models, ModelSoundExciter, testing::Range(0, static_cast<int>(kModelStrSynFormant)),
                         [](const testing::TestParamInfo<int>& info) {
                           std::string name(kModelTable[static_cast<size_t>(info.param)].name);
                           std::erase_if(name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
                           return name;
                         });

} // namespace
} // namespace orvelle::test
