// The LFO and envelope previews: shape values and envelope corners against values worked out
// by hand from the drawing rules, and the drawn phase dot and sustain line on a card.
#include <gtest/gtest.h>

#include <vector>

#include "core/modulation/ModTypes.h"
#include "editor/EditorColors.h"
#include "editor/controls/EnvelopeDisplay.h"
#include "editor/controls/LFOWaveformDisplay.h"
#include "tests/editor/ModViewFixture.h"

namespace orvelle::test {
namespace {

TEST(LFOWaveformDisplayShape, PreviewValuesMatchTheShapes) {
  struct Row {
    const char* label;
    int shape, slot;
    float phase, value;
  };
  // The random rows: v(n) = (fmix32(slot * 0x9E3779B1 ^ n * 0x9E3779B1) & 0xFFFF) / 32767.5 - 1,
  // worked out by calculator: slot 0: v(0) = -1, v(1) = -0.977203; slot 1: v(2) = -0.451408,
  // v(4) = 0.408743, v(5) = -0.978607; slot 3: v(0) = 0.741604, v(7) = -0.194263, v(8) = -0.024155.
  const Row rows[] = {
      {"sine start", kLFOSine, 0, 0.f, 0.f},
      {"sine peak", kLFOSine, 0, 0.25f, 1.f},
      {"sine eighth", kLFOSine, 0, 0.125f, 0.7071068f},
      {"sine trough", kLFOSine, 0, 0.75f, -1.f},
      {"triangle rising", kLFOTriangle, 0, 0.1f, -0.6f},
      {"triangle top", kLFOTriangle, 0, 0.5f, 1.f},
      {"triangle falling", kLFOTriangle, 0, 0.75f, 0.f},
      {"saw", kLFOSaw, 0, 0.3f, -0.4f},
      {"saw end", kLFOSaw, 0, 1.f, 1.f},
      {"square first half", kLFOSquare, 0, 0.49f, 1.f},
      {"square second half", kLFOSquare, 0, 0.5f, -1.f},
      {"random at a step", kLFORandom, 0, 0.f, -1.f},
      {"random between steps", kLFORandom, 0, 0.0625f, -0.9886015f},
      {"random, slot 2, halfway from step 4", kLFORandom, 1, 0.5625f, -0.284932f},
      {"random ends on the ninth value", kLFORandom, 3, 1.f, -0.024155f},
      {"random starts on its slot's first value", kLFORandom, 3, 0.f, 0.741604f},
      {"S&H holds its step", kLFOSampleHold, 1, 0.3f, -0.451408f},
      {"S&H at the end keeps step 8", kLFOSampleHold, 3, 1.f, -0.194263f},
      {"unknown shape", 6, 0, 0.3f, 0.f},
      {"negative shape", -1, 0, 0.3f, 0.f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const LFOWaveformDisplay display({0, 0, 130, 65}, -1, -1, -1, -1, row.slot, nullptr);
    EXPECT_NEAR(display.ShapeValue(row.shape, row.phase), row.value, 2e-6f);
  }
}

TEST(EnvelopeDisplayShape, SegmentWidthsFollowTheTimes) {
  struct Row {
    const char* label;
    float a, d, s, r;
    float xa, xd, xs, xr, ys;
  };
  // In (724, 212, 854, 277): x from 732 to 846 (114 wide), y from 220 (top) to 269 (bottom).
  // total = a + d + 0.3 + r; each corner advances by its time / total * 114.
  const Row rows[] = {
      {"defaults: total 0.86", 0.01f, 0.3f, 0.6f, 0.25f, 733.3256f, 773.0930f, 812.8605f, 846.f, 239.6f},
      {"10 s each, no sustain: total 30.3", 10, 10, 0, 10, 769.6238f, 807.2475f, 808.3762f, 846.f, 269.f},
      {"no times: the sustain fills the width", 0, 0, 1, 0, 732.f, 732.f, 846.f, 846.f, 220.f},
      {"long release: total 10.8", 2, 0.5f, 0.25f, 8, 753.1111f, 758.3889f, 761.5556f, 846.f, 256.75f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const EnvelopeDisplay::Shape e = EnvelopeDisplay::ShapeIn({724, 212, 854, 277}, row.a, row.d, row.s, row.r);
    EXPECT_FLOAT_EQ(e.x0, 732.f);
    EXPECT_FLOAT_EQ(e.yTop, 220.f);
    EXPECT_FLOAT_EQ(e.yBottom, 269.f);
    EXPECT_NEAR(e.xa, row.xa, 1e-3f);
    EXPECT_NEAR(e.xd, row.xd, 1e-3f);
    EXPECT_NEAR(e.xs, row.xs, 1e-3f);
    EXPECT_NEAR(e.xr, row.xr, 1e-3f);
    EXPECT_NEAR(e.ys, row.ys, 1e-3f);
  }
  // The sustain segment of the 10 s row is under 1 % of the width.
  const EnvelopeDisplay::Shape e = EnvelopeDisplay::ShapeIn({724, 212, 854, 277}, 10, 10, 0, 10);
  EXPECT_LT(e.xs - e.xd, 0.01f * 114.f);
}

TEST_F(ModViewFixture, ThePhaseDotSitsOnTheCurvedPreviewAtTheLivePhase) {
  const kit::IColor dot(255, 170, 204, 255);
  SetFromHost(kMod1Source, kModSourceLFO);
  struct Row {
    const char* label;
    int shape;
    double depth, amount;
    int curve;
    float phase;
    int px, py;  // a pixel under the dot's centre
  };
  // Slot 1's preview spans x 730..848 (118 wide) around the centre line y 244.5, h = 26.5.
  const Row rows[] = {
      {"square, full swing", kLFOSquare, 1, 1, kCurveLinear, 0.25f, 759, 218},
      {"negative amount mirrors", kLFOSquare, 1, -1, kCurveLinear, 0.25f, 759, 270},
      {"amount 0 lies on the centre", kLFOSquare, 1, 0, kCurveLinear, 0.25f, 759, 244},
      {"saw at half depth", kLFOSaw, 0.5, 1, kCurveLinear, 0.75f, 818, 237},
      {"threshold makes a pulse", kLFOSine, 0.3, 0.5, kCurveThreshold, 0.25f, 759, 231},
      {"phase 1 on the right edge", kLFOSine, 1, 1, kCurveLinear, 1.f, 847, 244},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    SetFromHost(kMod1LFOShape, row.shape);
    SetFromHost(kMod1LFODepth, row.depth);
    SetFromHost(kMod1Amount, row.amount);
    SetFromHost(kMod1Curve, row.curve);
    plugin.mLFOPhases[0].store(row.phase);
    g->DrawIfDirty();
    EXPECT_EQ(Pixel(row.px, row.py), dot);
  }
}

// The surface's bytes, to compare two drawings of the editor.
std::vector<unsigned char> SurfaceBytes(cairo_surface_t* s) {
  cairo_surface_flush(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  return {data, data + static_cast<ptrdiff_t>(cairo_image_surface_get_stride(s)) * cairo_image_surface_get_height(s)};
}

TEST_F(ModViewFixture, AMovingMarkerRedrawsItsStripAndLeavesThePictureOfAFullDrawing) {
  SetFromHost(kMod1Source, kModSourceLFO);
  SetFromHost(ModSlotParam(1, kModSlotSource), kModSourceLFO);  // slot 2's preview lies at (724, 462, 854, 527)
  SetFromHost(kMod1Amount, 0.7);
  SetFromHost(ModSlotParam(1, kModSlotAmount), -1.0);
  SetFromHost(ModSlotParam(1, kModSlotLFOShape), kLFOSampleHold);
  struct Row {
    const char* label;
    float phase1, phase2;
    int param = -1;  // a setting changed before the frame, or none
    double value = 0;
    bool whole = false;  // slot 1's preview redraws all of itself
  };
  // Slot 1's preview: (724, 212, 854, 277); the marker lies at x = 730 + 118 p.
  const Row rows[] = {
      {"first frame", 0.1f, 0.6f, -1, 0, true},
      {"a small step", 0.12f, 0.63f},
      {"no step", 0.12f, 0.63f},
      {"a long step", 0.7f, 0.9f},
      {"the phase wraps", 0.02f, 0.05f},
      {"at the left end", 0.f, 0.08f},
      {"at the right end", 1.f, 0.95f},
      {"the amount changes", 0.05f, 0.08f, kMod1Amount, -0.4, true},
      {"the shape changes", 0.3f, 0.1f, kMod1LFOShape, kLFOSquare, true},
      {"the curve changes", 0.31f, 0.11f, kMod1Curve, kCurveThreshold, true},
      {"the depth changes", 0.33f, 0.13f, kMod1LFODepth, 0.5, true},
      {"only the marker again", 0.36f, 0.99f},
      {"up to the square's step", 0.48f, 0.4f},
      {"across it", 0.53f, 0.42f},
  };
  auto* preview = g->GetControl(plugin.mModPanelControlIdx + 1 + 9);  // slot 1's tenth control
  // At 1.5 times the display lies between device pixels and is drawn without a kept picture.
  for (const float scale : {1.f, 1.5f}) {
    g->Resize(900, 640, scale);
    double now = 0.0;
    float phase1 = 0.f;
    for (const Row& row : rows) {
      SCOPED_TRACE(testing::Message() << "scale " << scale << ": " << row.label);
      if (row.param >= 0) SetFromHost(row.param, row.value);
      plugin.mLFOPhases[0].store(row.phase1);
      plugin.mLFOPhases[1].store(row.phase2);
      const kit::IRECT redrawn = preview->GetDirtyRECT();
      if (row.whole) {
        EXPECT_EQ(redrawn, preview->GetRECT());
      } else if (scale == 1.f) {
        // The strip from the old to the new marker, each with its dot (radius 3).
        const float from = 730.f + 118.f * std::min(phase1, row.phase1);
        const float to = 730.f + 118.f * std::max(phase1, row.phase1);
        EXPECT_LE(redrawn.L, std::max(from - 3.f, 724.f));
        EXPECT_GE(redrawn.R, std::min(to + 3.f, 854.f));
        EXPECT_LE(redrawn.W(), to - from + 10.f);
      }
      phase1 = row.phase1;
      g->OnFrameTick(now += 1000.0 / 60.0);
      const std::vector<unsigned char> framed = SurfaceBytes(g->GetSurface());
      g->DrawAll();
      EXPECT_TRUE(framed == SurfaceBytes(g->GetSurface())) << "the frame differs from a drawing of everything";
    }
    // Back to the first settings for the next scale.
    SetFromHost(kMod1Amount, 0.7);
    SetFromHost(kMod1LFOShape, kLFOSine);
    SetFromHost(kMod1Curve, kCurveLinear);
    SetFromHost(kMod1LFODepth, 1.0);
  }
}

TEST_F(ModViewFixture, TheEnvelopePreviewDrawsItsSustainFromTheParameters) {
  SetFromHost(kMod1Source, kModSourceEnvelope);
  g->DrawIfDirty();
  EXPECT_EQ(Pixel(790, 239), kEditorColors.sourceEnvelope) << "sustain 0.6 at y 239.6";
  SetFromHost(kMod1EnvS, 0.25);
  g->DrawIfDirty();
  EXPECT_EQ(Pixel(790, 256), kEditorColors.sourceEnvelope) << "sustain 0.25 at y 256.75";
  EXPECT_EQ(Pixel(790, 239), kEditorColors.trackFill);
}

} // namespace
} // namespace orvelle::test
