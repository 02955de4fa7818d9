/*
 * Draws three equal tabs and keeps each tab's rectangle from that drawing as its hit area. Presses
 * and hovers are resolved against those stored rectangles. A press stores the current tab and
 * passes it, cast to EViewTab, to the tab function. Hover only changes the label colour.
 */
#include "editor/controls/ViewTabBar.h"

#include <algorithm>

#include "editor/EditorColors.h"
#include "kit/graphics/IGraphics.h"

namespace orvelle {

namespace {
constexpr const char* kTabLabels[3] = {"MAIN", "FX", "MOD"};
constexpr float kLabelSize = 14.f;
}

// The inset is 18% of the tab width, clamped to 8..18. A tab of 100 gets inset 18 and underline
// 64. A tab of 40 gets inset 8 and underline 24. A tab of 20 gets 4, raised to the 16 minimum.
float ViewTabBar::UnderlineInset(float tabWidth) { return std::clamp(0.18f * tabWidth, 8.f, 18.f); }

float ViewTabBar::UnderlineWidth(float tabWidth) {
  return std::max(tabWidth - 2.f * UnderlineInset(tabWidth), 16.f);
}

// Hit testing uses the rectangles from the last Draw, so it follows the layout only after a
// drawing.
int ViewTabBar::TabAt(float x, float y) const {
  for (int i = 0; i < 3; ++i)
    if (mTabRects[static_cast<size_t>(i)].Contains(x, y)) return i;
  return -1;
}

void ViewTabBar::Draw(kit::IGraphics& g) {
  const kit::IRECT& r = GetRECT();
  const float w = r.W() / 3.f;
  for (int i = 0; i < 3; ++i) {
    const float left = r.L + static_cast<float>(i) * w;
    const float right = r.L + static_cast<float>(i + 1) * w;
    // The rectangles are rewritten on every drawing, so a resized control gets new hit areas on
    // its next frame.
    mTabRects[static_cast<size_t>(i)] = kit::IRECT(left, r.T, right, r.B);
    kit::IColor labelColor = i == mHoverTab ? kEditorColors.labelText : kEditorColors.dimText;
    // The current tab's accent colour overrides the hover colour.
    if (i == mCurrentTab) {
      const float u = UnderlineWidth(w);
      const float x = left + 0.5f * (w - u);
      // The underline is 3 high on the bar's bottom edge, centred in the tab.
      g.FillRoundRect(kEditorColors.accent, kit::IRECT(x, r.B - 3.f, x + u, r.B), 1.5f);
      labelColor = kEditorColors.accent;
    }
    const kit::IText text(kLabelSize, labelColor, kFontMono);
    // The label's box stops 2 above the bottom, so the label is centred clear of the underline.
    g.DrawText(text, kTabLabels[i], kit::IRECT(left, r.T, right, r.B - 2.f));
  }
}

void ViewTabBar::OnMouseDown(float x, float y, const kit::IMouseMod&) {
  const int tab = TabAt(x, y);
  if (tab < 0) return;
  mCurrentTab = tab;
  // Tab indices 0, 1 and 2 are passed on as EViewTab values in label order.
  if (mTabFunc) mTabFunc(static_cast<EViewTab>(tab));
  SetDirty(false);
}

void ViewTabBar::OnMouseOver(float x, float y, const kit::IMouseMod&) {
  const int tab = TabAt(x, y);
  // Moves within the same tab change nothing.
  if (tab == mHoverTab) return;
  mHoverTab = tab;
  SetDirty(false);
}

void ViewTabBar::OnMouseOut() {
  if (mHoverTab < 0) return;
  mHoverTab = -1;
  SetDirty(false);
}

} // namespace orvelle
