// Drawing into the surface: clipping, order, dirty regions, layers, shapes and scale.
#include <gtest/gtest.h>

#include "tests/kit/GraphicsTestSupport.h"

namespace orvelle::test {
namespace {

using kit::IColor;
using kit::IRECT;

// Channels run alpha, red, green, blue, as the layer row's expected colour shows: this blue
// underlay has red 0, so any red in a pixel tells how much of a red drawing reached it.
constexpr IColor kBlue{255, 0, 0, 200};
constexpr IColor kRed{255, 200, 0, 0};

// Draws a shape chosen by the test, possibly far outside its own rectangle.
class ShapeControl : public kit::IControl {
public:
  // The drawing function receives the control's own rectangle but may paint anywhere; the tests
  // rely on the graphics clipping it.
  ShapeControl(const IRECT& r, std::function<void(kit::IGraphics&, const IRECT&)> draw)
      : IControl(r), mDraw(std::move(draw)) {}
  void Draw(kit::IGraphics& g) override { mDraw(g, GetRECT()); }

private:
  std::function<void(kit::IGraphics&, const IRECT&)> mDraw;
};

// Each test starts with one full-surface blue probe attached first, so it lies under every later
// control and shows through wherever they do not paint.
struct DrawFixture : ::testing::Test {
  RecordingDelegate delegate;
  kit::IGraphics g{delegate, 100, 100};
  ProbeControl* background = nullptr;
  void SetUp() override {
    background = static_cast<ProbeControl*>(g.AttachControl(new ProbeControl({0, 0, 100, 100}, -1, kBlue)));
  }
  kit::IControl* Shape(const IRECT& r, std::function<void(kit::IGraphics&, const IRECT&)> draw) {
    return g.AttachControl(new ShapeControl(r, std::move(draw)));
  }
};

// The shape fills the whole surface, yet only its 20..40 square turns red: (10, 10) and (45, 30)
// lie outside it, so the blue background drawn earlier stays there.
TEST_F(DrawFixture, EachControlIsClippedToItsRectangleAndDrawnInOrder) {
  Shape({20, 20, 40, 40}, [](kit::IGraphics& g, const IRECT&) { g.FillRect(kRed, {0, 0, 100, 100}); });
  g.DrawAll();
  EXPECT_EQ(PixelAt(g, 30, 30), kRed);
  EXPECT_EQ(PixelAt(g, 10, 10), kBlue);
  EXPECT_EQ(PixelAt(g, 45, 30), kBlue);
  EXPECT_EQ(PixelAt(g, 99, 99).A, 255) << "the surface is opaque";
}

TEST_F(DrawFixture, OnlyDirtyControlsAndWhatLiesUnderThemAreRedrawn) {
  // A probe made without a colour paints red, as the check at (35, 35) after the move shows.
  auto* small = static_cast<ProbeControl*>(g.AttachControl(new ProbeControl({10, 10, 20, 20})));
  auto* apart = static_cast<ProbeControl*>(g.AttachControl(new ProbeControl({60, 60, 70, 70})));
  // Newly attached controls are dirty, so the first call draws everything; the second finds
  // nothing to do and returns false.
  EXPECT_TRUE(g.DrawIfDirty());
  EXPECT_FALSE(g.DrawIfDirty()) << "nothing changed";
  const int apartDraws = apart->draws;
  const int backgroundDraws = background->draws;
  // Only small is marked dirty: apart does not overlap it and is skipped, while the background
  // under it is drawn once more so the area is rebuilt from the bottom up.
  small->SetDirty(false);
  EXPECT_TRUE(g.DrawIfDirty());
  EXPECT_EQ(apart->draws, apartDraws) << "outside the dirty region";
  EXPECT_EQ(background->draws, backgroundDraws + 1) << "under the dirty control";

  small->Hide(true);  // the hole shows what lies below
  EXPECT_TRUE(g.DrawIfDirty());
  EXPECT_EQ(PixelAt(g, 15, 15), kBlue);
  small->Hide(false);
  // Moving dirties both rectangles: the old (10..20) shows blue again and the new (30..40) shows
  // red.
  small->SetTargetAndDrawRECTs({30, 30, 40, 40});  // the old place is repainted too
  EXPECT_TRUE(g.DrawIfDirty());
  EXPECT_EQ(PixelAt(g, 15, 15), kBlue);
  EXPECT_EQ(PixelAt(g, 35, 35), kRed);
}

// Redrawn at every frame, but only in the part it names, which it may paint over entirely.
class PartControl : public kit::IControl {
public:
  PartControl(const IRECT& r, const IRECT& part, bool opaque) : IControl(r), mPart(part), mOpaque(opaque) {}
  void Draw(kit::IGraphics& g) override { g.FillRect(color, GetRECT()); }
  // Always dirty, so every DrawIfDirty call redraws it, but only inside mPart, the rectangle it
  // reports as dirty.
  bool IsDirty() override { return true; }
  IRECT GetDirtyRECT() override { return mPart; }
  // Answers true only when built opaque and the asked area lies wholly inside mPart, which lets
  // the graphics skip drawing whatever lies beneath that area.
  bool IsOpaqueIn(const IRECT& a) override {
    return mOpaque && mPart.Contains(a);
  }
  IColor color = kRed;

private:
  IRECT mPart;
  bool mOpaque;
};

TEST_F(DrawFixture, APartlyDirtyControlRedrawsItsPartAndHidesWhatItPaintsOver) {
  for (const bool opaque : {false, true}) {
    SCOPED_TRACE(opaque ? "paints its part over" : "lets what lies under it show");
    kit::IGraphics gr{delegate, 100, 100};
    auto* under = static_cast<ProbeControl*>(gr.AttachControl(new ProbeControl({0, 0, 100, 100}, -1, kBlue)));
    auto* part = static_cast<PartControl*>(gr.AttachControl(new PartControl({10, 10, 90, 90}, {40, 40, 50, 60}, opaque)));
    gr.DrawAll();
    const int underDraws = under->draws;
    part->color = IColor(255, 0, 200, 0);
    EXPECT_TRUE(gr.DrawIfDirty());
    // With opaque set, the underlay is not redrawn because the part hides it; otherwise it is
    // drawn once more under the part.
    EXPECT_EQ(under->draws, opaque ? underDraws : underDraws + 1);
    EXPECT_EQ(PixelAt(gr, 45, 50), part->color) << "the part";
    EXPECT_EQ(PixelAt(gr, 35, 50), kRed) << "the rest keeps its last drawing";
    // Only the 40..50 by 40..60 part is reported as changed, even though the control covers
    // 10..90.
    EXPECT_EQ(gr.GetUpdatedAreas(), std::vector<IRECT>{IRECT(40, 40, 50, 60)});
  }
}

// Keeps its picture once drawn and puts it back instead of drawing it again, as the test says.
TEST_F(DrawFixture, KeptPixelsComeBackExactlyWhereTheDrawingReaches) {
  std::vector<uint32_t> kept;
  std::function<void(kit::IGraphics&, const IRECT&)> step;
  // The keeper's drawing forwards to step, so each redraw runs whatever action was last stored
  // there.
  auto* keeper = Shape({10, 10, 30, 30}, [&](kit::IGraphics& gr, const IRECT& r) { step(gr, r); });
  auto redraw = [&](auto&& action) {
    step = action;
    // Marking the keeper dirty before DrawIfDirty makes its redraw cover its whole 10..30
    // rectangle, the case in which copying is allowed.
    keeper->SetDirty(false);
    g.DrawIfDirty();
  };
  bool done = false;
  redraw([&](kit::IGraphics& gr, const IRECT& r) {
    // The circle's left edge falls at x = 12.7, so pixel column 12 is only partly covered and gets
    // a blended colour; a paste that is off by any amount would change it.
    gr.FillCircle(kRed, 20.f, 20.f, 7.3f);  // antialiased edges: exactness shows there
    done = gr.CopyPixels(r, kept);
  });
  ASSERT_TRUE(done) << "a full drawing of the rectangle can be kept";
  const IColor edge = PixelAt(g, 12, 20);
  ASSERT_GT(edge.R, kBlue.R) << "partly covered";
  ASSERT_LT(edge.R, kRed.R);
  redraw([&](kit::IGraphics& gr, const IRECT& r) {
    // The green fill is fully overwritten by the paste, so the red centre, the blended edge and
    // the blue corner reappear exactly.
    gr.FillRect(kit::IColor(255, 0, 200, 0), r);
    done = gr.PastePixels(r, kept);
  });
  EXPECT_TRUE(done);
  EXPECT_EQ(PixelAt(g, 20, 20), kRed);
  EXPECT_EQ(PixelAt(g, 12, 20), edge);
  EXPECT_EQ(PixelAt(g, 11, 11), kBlue) << "what lay under it came back too";

  struct Row {
    const char* label;
    std::function<bool(kit::IGraphics&, const IRECT&)> attempt;
  };
  // Each refusal: a rectangle that does not sit on whole pixels, a 10x10 target for the 20x20
  // pixels kept, and a copy made while a layer is open.
  const Row refused[] = {
      {"a rectangle between pixels", [&](kit::IGraphics& gr, const IRECT&) { return gr.CopyPixels({10.5f, 10, 30, 30}, kept); }},
      {"pixels of another size", [&](kit::IGraphics& gr, const IRECT&) { return gr.PastePixels({10, 10, 20, 20}, kept); }},
      {"inside a layer", [&](kit::IGraphics& gr, const IRECT& r) {
         gr.StartLayer(r);
         const bool ok = gr.CopyPixels(r, kept);
         gr.EndLayer(1.f);
         return ok;
       }},
  };
  for (const Row& row : refused) {
    SCOPED_TRACE(row.label);
    // Setting done to true first means a false result can only come from the refused call itself.
    done = true;
    redraw([&](kit::IGraphics& gr, const IRECT& r) { done = row.attempt(gr, r); });
    EXPECT_FALSE(done);
  }
  // Only part of the rectangle is being drawn: a copy would hold old pixels elsewhere.
  step = [&](kit::IGraphics& gr, const IRECT& r) { done = gr.CopyPixels(r, kept); };
  done = true;
  // A 2x2 dirty region redraws just a sliver of the keeper, so a copy of its full rectangle would
  // hold stale pixels and is refused.
  g.SetRegionDirty({12, 12, 14, 14});
  g.DrawIfDirty();
  EXPECT_FALSE(done);
}

TEST(GraphicsUpdatedAreas, OnlyVisibleChangesAreReportedInWindowPixels) {
  struct Row {
    const char* label;
    float drawScale;
    int screenScale;
    IRECT changed;  // window pixels of the editor square (20, 20, 24, 24)
  };
  const Row rows[] = {{"scale 1", 1.f, 1, {20, 20, 24, 24}},
                      {"drawn at twice the size", 2.f, 1, {40, 40, 48, 48}},
                      {"on a HiDPI screen", 1.f, 2, {20, 20, 24, 24}},
                      {"a fractional scale rounds outward", 1.5f, 1, {30, 30, 36, 36}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    RecordingDelegate delegate;
    // Each row builds its own graphics, so the draw and screen scales never carry over from one
    // row to the next.
    kit::IGraphics g(delegate, 100, 100, 60, row.drawScale);
    g.SetScreenScale(row.screenScale);
    auto* steady = static_cast<ProbeControl*>(g.AttachControl(new ProbeControl({0, 0, 100, 100}, -1, kBlue)));
    bool lit = false;
    auto* square = g.AttachControl(new ShapeControl({10, 10, 30, 30}, [&](kit::IGraphics& gr, const IRECT&) {
      gr.FillRect(lit ? kRed : kBlue, {20, 20, 24, 24});
    }));
    EXPECT_TRUE(g.DrawIfDirty());
    // The first draw repaints everything and reports the whole window as one area.
    EXPECT_EQ(g.GetUpdatedAreas(), std::vector<IRECT>{IRECT(0, 0, g.WindowWidth(), g.WindowHeight())})
        << "a full redraw repaints the window";

    // Both controls are redrawn, but every pixel comes out as before, so no area is reported:
    // changes are found by comparing pixels, not by which controls were drawn.
    steady->SetDirty(false);
    square->SetDirty(false);
    EXPECT_TRUE(g.DrawIfDirty()) << "both were drawn";
    EXPECT_TRUE(g.GetUpdatedAreas().empty()) << "but nothing looks different";

    lit = true;
    square->SetDirty(false);
    EXPECT_TRUE(g.DrawIfDirty());
    // The changed area is the editor square multiplied by the draw scale (20 × 1.5 = 30, 24 × 1.5
    // = 36); a screen scale of 2 leaves it in the same window pixels.
    EXPECT_EQ(g.GetUpdatedAreas(), std::vector<IRECT>{row.changed}) << "just the pixels that changed";
    EXPECT_FALSE(g.DrawIfDirty());
    EXPECT_TRUE(g.GetUpdatedAreas().empty());
  }
}

TEST_F(DrawFixture, ShapesCoverWhatTheyShould) {
  struct Row {
    const char* label;
    std::function<void(kit::IGraphics&, const IRECT&)> draw;
    int x, y;
    IColor expected;
  };
  // Circle of radius 10 at (30, 30): (21, 21) lies about 12.7 away, outside it. Triangle: (45, 45)
  // is past the x + y = 60 edge. Path: x > y at (45, 15) puts it inside.
  const Row rows[] = {
      {"rounded rectangle centre", [](auto& g, auto& r) { g.FillRoundRect(kRed, r, 8.f); }, 30, 30, kRed},
      {"rounded rectangle corner stays clear", [](auto& g, auto& r) { g.FillRoundRect(kRed, r, 8.f); }, 10, 10, kBlue},
      {"rounded rectangle with swapped sides fills like a plain one",
       [](auto& g, auto& r) { g.FillRoundRect(kRed, IRECT(r.R, r.B, r.L, r.T), 8.f); }, 11, 11, kRed},
      {"circle centre", [](auto& g, auto& r) { g.FillCircle(kRed, r.MW(), r.MH(), 10.f); }, 30, 30, kRed},
      {"circle leaves the corner", [](auto& g, auto& r) { g.FillCircle(kRed, r.MW(), r.MH(), 10.f); }, 21, 21, kBlue},
      {"triangle inside", [](auto& g, auto&) { g.FillTriangle(kRed, 10, 10, 50, 10, 10, 50); }, 15, 15, kRed},
      {"triangle outside", [](auto& g, auto&) { g.FillTriangle(kRed, 10, 10, 50, 10, 10, 50); }, 45, 45, kBlue},
      {"path fill", [](auto& g, auto&) {
         g.PathMoveTo(10, 10); g.PathLineTo(50, 10); g.PathLineTo(50, 50); g.PathClose(); g.PathFill(kRed);
       }, 45, 15, kRed},
      {"stroke of width 2 along x = 30", [](auto& g, auto&) { g.DrawLine(kRed, 30, 0, 30, 100, 2.f); }, 30, 40, kRed},
      {"layer at opacity 0.4", [](auto& g, auto& r) {
         // At opacity 0.4 the red layer over the blue gives red 200 × 0.4 = 80 and blue 200 × 0.6
         // = 120, within the tolerance of 2.
         g.StartLayer(r); g.FillRect(kRed, r); g.EndLayer(0.4f);
       }, 30, 30, IColor(255, 80, 0, 120)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // Removing every control and running SetUp again restores the blue background, so each row
    // draws on a fresh surface.
    g.RemoveAllControls();
    SetUp();
    Shape({10, 10, 50, 50}, row.draw);
    g.DrawAll();
    EXPECT_TRUE(Near(PixelAt(g, row.x, row.y), row.expected, 2)) << PixelAt(g, row.x, row.y).R;
  }
}

TEST_F(DrawFixture, ScreenAndDrawScaleMultiplyTheDevicePixels) {
  Shape({10, 10, 20, 20}, [](kit::IGraphics& g, const IRECT& r) { g.FillRect(kRed, r); });
  // Device pixels are design size × draw scale × screen scale: 100 × 1.5 × 2 = 300, so one editor
  // unit spans 3 pixels and pixel 31 maps to editor 10.33.
  g.Resize(100, 100, 1.5f);
  g.SetScreenScale(2);
  g.DrawAll();
  EXPECT_EQ(cairo_image_surface_get_width(g.GetSurface()), 300);
  EXPECT_EQ(PixelAt(g, 31, 31), kRed);   // editor (10.3, 10.3)
  EXPECT_EQ(PixelAt(g, 59, 59), kRed);   // editor (19.7, 19.7)
  EXPECT_EQ(PixelAt(g, 61, 61), kBlue);  // editor (20.3, 20.3)
}

TEST_F(DrawFixture, CornerResizerScalesTheWholeEditor) {
  g.SetScaleLimits(0.5f, 2.f);
  int told = 0;
  g.SetWindowResizeFunc([&](int w, int h) { told = w * 10000 + h; });
  g.AttachCornerResizer();
  // The press 5 px inside the corner keeps that offset, so dragging to (145, 125) puts the corner
  // at (150, 130); the smaller ratio, 130 / 100, sets the scale to 1.3.
  g.OnMouseDown(95, 95, {});       // on the handle, 5 px from the corner
  g.OnMouseDrag(145, 125, {});     // corner would be at (150, 130): the height limits
  EXPECT_FLOAT_EQ(g.GetDrawScale(), 1.3f);
  // The callback encodes the window as w × 10000 + h: 130 × 10000 + 130 = 1300130.
  EXPECT_EQ(told, 1300130);
  g.OnMouseDrag(1000, 1000, {});   // beyond the largest scale
  EXPECT_FLOAT_EQ(g.GetDrawScale(), 2.f);
  g.OnMouseUp(1000, 1000, {});
  EXPECT_EQ(g.Width(), 100) << "the design size never changes";
  EXPECT_TRUE(background->events.empty()) << "the handle takes its own press";
}

} // namespace
} // namespace orvelle::test
