// The MOD view while a note plays on a running plug-in: the editor's idle hook hands the audio
// thread's modulation sums to the knobs, and the LFO preview's dot follows the live phase.
#include <gtest/gtest.h>

#include <cmath>

#include "core/modulation/ModTypes.h"
#include "editor/controls/RotaryKnob.h"
#include "tests/editor/ModViewFixture.h"

namespace orvelle::test {
namespace {

TEST_F(ModViewFixture, KnobArcsAndThePhaseDotFollowTheAudioThread) {
  const kit::IColor dot(255, 170, 204, 255);
  // Slot 1: a square LFO at 1.3 Hz moving Brightness by its whole amount.
  SetFromHost(kMod1Source, kModSourceLFO);
  SetFromHost(kMod1Dest, kBrightness);
  SetFromHost(kMod1Amount, 0.8);
  SetFromHost(kMod1LFOShape, kLFOSquare);
  SetFromHost(kMod1LFORate, 1.3);
  renderer.NoteOn(60);

  int knobsOnBrightness = 0;
  g->ForControlWithParam(kBrightness,
                         [&](kit::IControl& c) { knobsOnBrightness += dynamic_cast<RotaryKnob*>(&c) ? 1 : 0; });
  ASSERT_GT(knobsOnBrightness, 0);

  float lastPhase = -1.f;
  bool sawHigh = false, sawLow = false;
  for (int step = 0; step < 8; ++step) {
    SCOPED_TRACE(step);
    renderer.Render(4800 + 64 * step);                     // 0.1 s and a little more each time
    plugin.OnUITimer();                                    // the editor's timer: queues, then the idle hook
    const float sum = plugin.mModDisplayValues[1].load();  // Brightness
    ASSERT_NEAR(std::fabs(sum), 0.8f, 1e-6f) << "a square at amount 0.8";
    (sum > 0 ? sawHigh : sawLow) = true;
    for (int i = 0; i < g->NControls(); ++i) {
      auto* knob = dynamic_cast<RotaryKnob*>(g->GetControl(i));
      if (knob) {
        EXPECT_FLOAT_EQ(knob->mModOffset, knob->GetParamIdx() == kBrightness ? sum : 0.f) << i;
      }
    }

    const float phase = plugin.mLFOPhases[0].load();
    EXPECT_NE(phase, lastPhase);
    lastPhase = phase;
    g->OnFrameTick(100.0 * step);
    // The preview spans x 730..848; the square's first half is at the top (y 224.3 for 0.8),
    // the second at the bottom (264.7).
    const float xp = 730.f + phase * 118.f;
    const float yp = 244.5f - (phase < 0.5f ? 1.f : -1.f) * 0.8f * 26.5f;
    EXPECT_EQ(Pixel(static_cast<int>(xp), static_cast<int>(yp)), dot) << "phase " << phase;
  }
  EXPECT_TRUE(sawHigh && sawLow) << "the LFO went round while the note played";
  EXPECT_TRUE(renderer.AllFinite());
}

} // namespace
} // namespace orvelle::test
