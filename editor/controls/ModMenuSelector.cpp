/*
 * Implements the shared menu-box behaviour. The parameter's plain value is read as an integer tag.
 * A click rebuilds the single member menu through the subclass's FillMenu and pops it up. The
 * chosen item's tag is normalised back onto 0..1 and written as a user edit. The drawing helpers
 * serve the subclasses' Draw methods.
 */
#include "editor/controls/ModMenuSelector.h"

#include <algorithm>
#include <cmath>

#include "editor/EditorColors.h"
#include "editor/EditorTypes.h"
#include "kit/graphics/IGraphics.h"
#include "kit/plugin/IParam.h"

namespace orvelle {

ModMenuSelector::ModMenuSelector(const kit::IRECT& bounds, int paramIdx, int minTag, int maxTag, int noValue)
    : ModCardControl(bounds, paramIdx), mMinTag(minTag), mMaxTag(maxTag), mNoValue(noValue) {}

int ModMenuSelector::CurrentValue() const {
  const kit::IParam* param = GetParam();
  // Without a parameter the control draws and checks the configured no-value.
  if (!param) return mNoValue;
  // The stored value lies in the parameter's range, so the cast cannot overflow.
  return static_cast<int>(std::round(param->Value()));
}

void ModMenuSelector::OnMouseDown(float x, float y, const kit::IMouseMod&) {
  // Clicks outside the bounds are ignored, as are clicks while no UI is attached.
  if (!GetRECT().Contains(x, y) || !GetUI()) return;
  // The menu is a member reused on every click; clearing it first keeps items from piling up.
  mMenu.Clear();
  FillMenu(mMenu, CurrentValue());
  GetUI()->CreatePopupMenu(*this, mMenu, GetRECT());
}

void ModMenuSelector::OnPopupMenuSelection(kit::IPopupMenu* menu, int) {
  if (!menu) return;
  const kit::IPopupMenu::Item* item = menu->GetChosenItem();
  // An entry that opens a submenu is no choice, whatever its tag says.
  if (!item || item->GetSubmenu()) return;
  const int tag = item->GetTag();
  // Tags outside minTag..maxTag are dropped rather than clamped.
  if (tag < mMinTag || tag > mMaxTag) return;
  // Example: with tags 0..5, tag 2 is written as 2 / 5 = 0.4.
  SetValueFromUserInput(static_cast<double>(tag - mMinTag) / (mMaxTag - mMinTag));
}

void ModMenuSelector::DrawLabelledBox(kit::IGraphics& g, std::string_view label, bool set) const {
  const kit::IRECT& r = GetRECT();
  const kit::IColor& edge = set ? kEditorColors.selectorAmber : kEditorColors.inactive;
  g.FillRoundRect(BackgroundColor(), r, 10.f);
  // The edge thickens from 1 to 1.5 pixels while hovered.
  g.DrawRoundRect(edge, r, 10.f, IsHovered() ? 1.5f : 1.f);
  g.DrawText(kit::IText(14.f, set ? kEditorColors.brightText : kEditorColors.inactive, kFontMono), label, r);
  DrawChevron(g, edge, r.R - 12.f, r.MH(), 4.f);
}

void ModMenuSelector::DrawChevron(kit::IGraphics& g, const kit::IColor& color, float x, float cy, float halfWidth) {
  g.DrawLine(color, x - halfWidth, cy - 2.f, x, cy + 2.f, 1.2f);
  g.DrawLine(color, x, cy + 2.f, x + halfWidth, cy - 2.f, 1.2f);
}

void ModMenuSelector::DrawGlyph(kit::IGraphics& g, const kit::IColor& color,
                                std::initializer_list<std::pair<float, float>> points) {
  g.PathClear();
  // The first point starts the path and every later one extends it; with no points only the clear
  // and the stroke run.
  bool first = true;
  for (const auto& [x, y] : points) {
    if (first) g.PathMoveTo(x, y);
    else g.PathLineTo(x, y);
    first = false;
  }
  g.PathStroke(color, 1.5f);
}

} // namespace orvelle
