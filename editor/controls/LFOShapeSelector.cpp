/*
 * The LFO Shape menu box of a modulation slot. It draws a rounded box holding a glyph of the
 * current wave, the wave's name and a chevron, and fills the popup with the shape names in order.
 * The value range runs from 0 to the last entry of kLFOShapeNames, so adding a name extends both
 * the range and the menu.
 */
#include "editor/controls/LFOShapeSelector.h"

#include <algorithm>

#include "core/modulation/ModTypes.h"
#include "editor/EditorColors.h"
#include "editor/EditorTypes.h"
#include "kit/graphics/IGraphics.h"

namespace orvelle {

namespace {
constexpr int kLastShape = static_cast<int>(kLFOShapeNames.size()) - 1;
}

LFOShapeSelector::LFOShapeSelector(const kit::IRECT& bounds, int paramIdx)
    : ModMenuSelector(bounds, paramIdx, 0, kLastShape, 0) {}

void LFOShapeSelector::Draw(kit::IGraphics& g) {
  const kit::IRECT& r = GetRECT();
  const int v = CurrentValue();
  g.FillRoundRect(BackgroundColor(), r, 8.f);
  g.DrawRoundRect(kEditorColors.frameLine, r, 8.f, 1.f);
  // The glyph receives the raw value, so for a value outside the shapes it draws nothing, while
  // the name beside it is clamped to a valid entry.
  DrawShapeIcon(g, kit::IRECT(r.L + 6.f, r.T + 4.f, r.L + 30.f, r.B - 4.f), v);
  g.DrawText(kit::IText(14.f, kEditorColors.brightText, kFontMono, kit::EAlign::kNear),
             kLFOShapeNames[static_cast<size_t>(std::clamp(v, 0, kLastShape))],
             kit::IRECT(r.L + 32.f, r.T, r.R - 16.f, r.B));
  DrawChevron(g, kEditorColors.inactive, r.R - 10.f, r.MH(), 3.f);
}

void LFOShapeSelector::DrawShapeIcon(kit::IGraphics& g, const kit::IRECT& r, int shape) {
  const float x0 = r.L + 2.f, x1 = r.R - 2.f, xm = r.MW(), ym = r.MH();
  // a is the wave's amplitude in pixels: 40% of the icon's height minus 4, so a 24-pixel-high icon
  // gives 8.
  const float a = 0.4f * (r.H() - 4.f);
  const float xa = x0 + (x1 - x0) / 4.f, xb = x0 + 3.f * (x1 - x0) / 4.f;
  const kit::IColor& c = kEditorColors.sourceLFO;
  switch (shape) {
    // Y grows downward, so ym - a is a peak: the sine rises to its peak at the first quarter and
    // falls to its trough at the third.
    case kLFOSine: DrawGlyph(g, c, {{x0, ym}, {xa, ym - a}, {xm, ym}, {xb, ym + a}, {x1, ym}}); break;
    case kLFOTriangle: DrawGlyph(g, c, {{x0, ym + a}, {xm, ym - a}, {x1, ym + a}}); break;
    // The saw rises to the middle, drops straight down, then rises again, which shows two teeth in
    // the icon.
    case kLFOSaw: DrawGlyph(g, c, {{x0, ym + a}, {xm, ym - a}, {xm, ym + a}, {x1, ym - a}}); break;
    case kLFOSquare: DrawGlyph(g, c, {{x0, ym - a}, {xm, ym - a}, {xm, ym + a}, {x1, ym + a}}); break;
    case kLFORandom:
      // The random glyphs use fixed pixel offsets from the ends, so on a very narrow icon these
      // points can cross one another.
      DrawGlyph(g, c, {{x0, ym}, {x0 + 4.f, ym - 0.6f * a}, {xm - 2.f, ym + 0.8f * a}, {xm + 4.f, ym - 0.3f * a},
                {x1, ym + 0.5f * a}});
      break;
    case kLFOSampleHold:
      DrawGlyph(g, c, {{x0, ym - a}, {x0 + 5.f, ym - a}, {x0 + 5.f, ym + 0.5f * a}, {xm, ym + 0.5f * a},
                {xm, ym - 0.3f * a}, {x1 - 3.f, ym - 0.3f * a}, {x1 - 3.f, ym + a}, {x1, ym + a}});
      break;
    default: break;
  }
}

// The menu items follow the order of kLFOShapeNames, with the current value passed along for
// marking.
void LFOShapeSelector::FillMenu(kit::IPopupMenu& menu, int current) { FillFlatMenu(menu, kLFOShapeNames, current); }

} // namespace orvelle

