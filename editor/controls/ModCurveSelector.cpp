/*
 * The Curve menu box of a modulation slot. It draws a glyph and the name of the current curve, and
 * builds a popup in which the curves are split between Core and Creative submenus. The value range
 * runs from 0 to the last entry of kModCurveNames.
 */
#include "editor/controls/ModCurveSelector.h"

#include <algorithm>
#include <memory>
#include <string>

#include "core/modulation/ModTypes.h"
#include "editor/EditorColors.h"
#include "editor/EditorTypes.h"
#include "kit/graphics/IGraphics.h"

namespace orvelle {

namespace {

constexpr int kLastCurve = static_cast<int>(kModCurveNames.size()) - 1;
// The split relies on the curve order: every index below kCurveStepped goes into Core, and
// kCurveStepped and every later index go into Creative.
constexpr int kFirstCreativeCurve = kCurveStepped;

} // namespace

ModCurveSelector::ModCurveSelector(const kit::IRECT& bounds, int paramIdx)
    : ModMenuSelector(bounds, paramIdx, 0, kLastCurve, 0) {}

void ModCurveSelector::Draw(kit::IGraphics& g) {
  const kit::IRECT& r = GetRECT();
  const int v = CurrentValue();
  g.FillRoundRect(BackgroundColor(), r, 8.f);
  g.DrawRoundRect(kEditorColors.lampRim, r, 8.f, 1.f);
  // The glyph occupies a 20-pixel-wide area at the left, and the name starts 4 pixels to its
  // right.
  DrawCurveIcon(g, kit::IRECT(r.L + 4.f, r.T + 4.f, r.L + 24.f, r.B - 4.f), v);
  // The label is clamped, the glyph is not: a stray value still reads as the nearest curve.
  g.DrawText(kit::IText(11.f, kEditorColors.dimText, kFontMono),
             kModCurveNames[static_cast<size_t>(std::clamp(v, 0, kLastCurve))], kit::IRECT(r.L + 28.f, r.T, r.R, r.B));
}

void ModCurveSelector::DrawCurveIcon(kit::IGraphics& g, const kit::IRECT& r, int curve) {
  // Y grows downward, so y1 is the bottom, and every glyph except Inverted and Bipolar starts
  // bottom-left and ends top-right.
  const float x0 = r.L + 2.f, x1 = r.R - 2.f, y0 = r.T + 2.f, y1 = r.B - 2.f;
  const float xm = r.MW(), ym = r.MH();
  // The quarter points xa, xb, ya and yb give the S-curve, Stepped and Random Smooth glyphs their
  // inner corners.
  const float xa = x0 + (x1 - x0) / 4.f, xb = x0 + 3.f * (x1 - x0) / 4.f;
  const float ya = y0 + (y1 - y0) / 4.f, yb = y0 + 3.f * (y1 - y0) / 4.f;
  const kit::IColor& c = kEditorColors.selectorAmber;
  switch (curve) {
    case kCurveLinear: DrawGlyph(g, c, {{x0, y1}, {x1, y0}}); break;
    // Exponential stays near the bottom at the midpoint and Logarithmic near the top, so the two
    // bend in opposite directions.
    case kCurveExponential: DrawGlyph(g, c, {{x0, y1}, {xm, y1 - 2.f}, {x1, y0}}); break;
    case kCurveLogarithmic: DrawGlyph(g, c, {{x0, y1}, {xm, y0 + 2.f}, {x1, y0}}); break;
    case kCurveSCurve: DrawGlyph(g, c, {{x0, y1}, {xa, y1 - 1.f}, {xb, y0 + 1.f}, {x1, y0}}); break;
    case kCurveStepped:
      DrawGlyph(g, c, {{x0, y1}, {xa, y1}, {xa, ya}, {xm, ya}, {xm, yb}, {xb, yb}, {xb, y0}, {x1, y0}});
      break;
    case kCurveRandomSmooth: DrawGlyph(g, c, {{x0, y1}, {xa, yb}, {xm, ya}, {xb, ym}, {x1, y0}}); break;
    case kCurveThreshold: DrawGlyph(g, c, {{x0, y1}, {xm, y1}, {xm, y0}, {x1, y0}}); break;
    case kCurveInverted: DrawGlyph(g, c, {{x0, y0}, {x1, y1}}); break;
    case kCurveBipolar:
      DrawGlyph(g, c, {{x0, ym}, {xm, y0}, {x1, y1}});
      // The faint centre line is drawn after the glyph, so it lies over the curve where the two
      // cross.
      g.DrawLine(kit::IColor(80, 220, 140, 60), x0, ym, x1, ym, 0.8f);
      break;
    default: break;
  }
}

void ModCurveSelector::FillMenu(kit::IPopupMenu& menu, int current) {
  kit::IPopupMenu& core = menu.AddSubmenu("Core", std::make_unique<kit::IPopupMenu>("Core"));
  kit::IPopupMenu& creative = menu.AddSubmenu("Creative", std::make_unique<kit::IPopupMenu>("Creative"));
  // Each item's tag is its curve index, so choosing an item in either submenu returns that same
  // index, and only the item equal to current is checked.
  for (int i = 0; i <= kLastCurve; ++i)
    (i < kFirstCreativeCurve ? core : creative)
        .AddItem(std::string(kModCurveNames[static_cast<size_t>(i)]), i, i == current);
}

} // namespace orvelle
