// The whole frame rendered headless: palette colours in flat areas of each view, the column
// titles' text, and a dirty frame that redraws only what changed.
#include <gtest/gtest.h>

#include "editor/EditorColors.h"
#include "kit/graphics/controls/IVKeyboardControl.h"
#include "tests/editor/EditorFixture.h"

namespace orvelle::test {
namespace {

using kit::IColor;

// One named pixel and the colour expected there; the label goes into the failure trace so a
// mismatch says which area of the frame was wrong.
struct Probe {
  const char* label;
  int x, y;
  IColor color;
};

// Uses EXPECT rather than ASSERT, so every probe in the list is checked and reported even after
// one fails.
void ExpectProbes(const EditorFixture& f, std::initializer_list<Probe> probes) {
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.label);
    EXPECT_EQ(f.Pixel(p.x, p.y), p.color);
  }
}

TEST_F(EditorFixture, EachViewShowsThePaletteInFlatAreas) {
  const IColor whiteKey(255, 230, 230, 228);
  // Pixels are only meaningful after a full draw, and the size checks make sure every probe
  // coordinate below lies inside the 900 × 640 surface.
  g->DrawAll();
  EXPECT_EQ(cairo_image_surface_get_width(g->GetSurface()), 900);
  EXPECT_EQ(cairo_image_surface_get_height(g->GetSurface()), 640);
  ExpectProbes(*this, {
      {"header band", 300, 20, kEditorColors.headerBand},
      {"MAIN tab underline", 654, 37, kEditorColors.accent},
      {"window fill between panels", 291, 200, kEditorColors.background},
      {"window fill below the panels", 450, 556, kEditorColors.background},
      {"MAIN panel", 150, 300, kEditorColors.sectionFill},
      {"white key", 10, 630, whiteKey},
  });

  // The click x and the underline probe x are both 614 + 120 = 734, so the underline is expected
  // centred under the tab that was pressed.
  Click(614 + 120, 20);  // FX
  g->DrawAll();
  // The previous tab's underline must be repainted in the header band, not left behind.
  ExpectProbes(*this, {
      {"FX tab underline", 734, 37, kEditorColors.accent},
      {"old underline gone", 654, 37, kEditorColors.headerBand},
      {"delay section", 450, 150, kEditorColors.sectionFill},
      {"reverb section", 450, 450, kEditorColors.sectionFill},
      {"between sections", 450, 300, kEditorColors.background},
  });

  // Same pattern one tab further: the press at 614 + 200 and the underline probe at 814 match.
  Click(614 + 200, 20);  // MOD
  g->DrawAll();
  ExpectProbes(*this, {
      {"MOD tab underline", 814, 37, kEditorColors.accent},
      {"first card", 500, 170, kEditorColors.slotCard},
      {"panel fill left of the cards", 20, 300, kEditorColors.background},
  });
}

// Flat fills of the MAIN controls at the defaults, away from their texts: what the screenshot
// shows at start.
TEST_F(EditorFixture, MainControlsShowTheirColoursAtTheDefaults) {
  g->DrawAll();
  ExpectProbes(*this, {
      {"MODEL display, below its label and left of the name", 40, 125, kEditorColors.oledFill},
      {"Frequency display, left of its value", 334, 245, kEditorColors.oledFill},
      {"Delay Mix display", 649, 228, kEditorColors.oledFill},
      {"chord box, inactive with the Modal model", 165, 184, IColor(255, 16, 16, 18)},
      {"exciter-mode box, active", 31, 371, IColor(255, 21, 21, 24)},
      {"FM value pill, left of its value", 44, 530, kEditorColors.valuePill},
      {"Damping value pill", 425, 535, kEditorColors.valuePill},
  });
}

TEST_F(EditorFixture, ColumnTitlesAreDrawnInsideTheirRectangles) {
  g->DrawAll();
  // Counts bright pixels (red above 150) in the title row, so the check passes for any font that
  // draws enough ink without matching exact glyphs.
  int ink = 0;
  for (int y = 48; y < 70; ++y)
    for (int x = 14; x < 287; ++x)
      if (Pixel(x, y).R > 150) ++ink;
  EXPECT_GT(ink, 60) << "\"EXCITER & INPUT\" in bright text";
  // Row 44 must stay dark across the whole width, which catches a title drawn too high and
  // spilling above its rectangle.
  for (int x = 14; x < 287; ++x) EXPECT_LT(Pixel(x, 44).R, 100) << "nothing above the title row";
}

TEST_F(EditorFixture, AKeyPressRedrawsTheKeyboardButNotTheViews) {
  auto* keyboard = dynamic_cast<kit::IVKeyboardControl*>(g->GetControlWithTag(kTagKeyboard));
  // ASSERT rather than EXPECT, because the key rectangle is read through this pointer below.
  ASSERT_NE(keyboard, nullptr);
  g->DrawAll();
  // OnFrameTick reports whether anything was redrawn; it is true here even with no input.
  EXPECT_TRUE(g->OnFrameTick(16.0)) << "the tab bar redraws at every frame";
  // A mark painted straight into the surface survives every frame that does not redraw it.
  cairo_t* cr = cairo_create(g->GetSurface());
  cairo_set_source_rgb(cr, 1.0, 0.0, 0.0);
  cairo_rectangle(cr, 150, 200, 2, 2);
  cairo_fill(cr);
  cairo_destroy(cr);
  // The key rectangle is taken before the presses so its middle x can be probed at y 630, on the
  // keyboard strip.
  const kit::IRECT c4 = keyboard->GetKeyRect(60);
  g->OnKeyDown(450, 300, {'X'});
  g->OnKeyDown(450, 300, {'A'});  // note 60
  EXPECT_TRUE(g->OnFrameTick(32.0));
  // The pressed key's middle is expected in the accent colour after the next frame tick.
  EXPECT_EQ(Pixel(static_cast<int>(c4.MW()), 630), kEditorColors.accent);
  // Shows that redrawing the keyboard did not also redraw the MAIN view.
  EXPECT_EQ(Pixel(150, 200), IColor(255, 255, 0, 0)) << "the MAIN view was not redrawn";
  g->OnKeyUp(450, 300, {'A'});
  g->OnFrameTick(48.0);
  // After release the key returns to the white-key colour used in the first test.
  EXPECT_EQ(Pixel(static_cast<int>(c4.MW()), 630), IColor(255, 230, 230, 228));
}

} // namespace
} // namespace orvelle::test
