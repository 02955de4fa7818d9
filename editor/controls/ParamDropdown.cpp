/*
 * Draws the menu box in one of two looks chosen by IsActive, and opens a pop-up menu that is built
 * once from the names given at construction. A press checks the item whose index equals the
 * rounded plain value of the parameter. The chosen item's index is then mapped back to a
 * normalised value and written. Hover only changes the box fill that lies under the face.
 */
#include "editor/controls/ParamDropdown.h"

#include <cmath>
#include <string>

#include "editor/EditorTypes.h"
#include "editor/controls/HoverState.h"
#include "kit/graphics/IGraphics.h"
#include "kit/plugin/IParam.h"

namespace orvelle {

namespace {

// The box's look, bright (active) and dimmed (inactive).
struct DropdownLook {
  kit::IColor innerRing;
  kit::IColor face;
  kit::IColor text;
  kit::IColor chevron;
};
constexpr DropdownLook kActiveLook{{180, 60, 58, 54}, {255, 21, 21, 24}, {255, 228, 222, 212}, {255, 166, 160, 150}};
constexpr DropdownLook kInactiveLook{{110, 42, 41, 39}, {255, 16, 16, 18}, {150, 132, 128, 122}, {110, 118, 114, 108}};
constexpr kit::IColor kBoxLit{255, 18, 18, 21};
constexpr kit::IColor kBox{255, 14, 14, 16};
constexpr kit::IColor kOuterRing{220, 6, 6, 7};
constexpr float kTextSize = 14.f;

} // namespace

ParamDropdown::ParamDropdown(const kit::IRECT& bounds, int paramIdx, std::span<const std::string_view> names)
    : IControl(bounds, paramIdx) {
  for (std::string_view name : names) mMenu.AddItem(std::string(name));
}

void ParamDropdown::Draw(kit::IGraphics& g) {
  const kit::IRECT& r = GetRECT();
  const bool active = IsActive();
  const DropdownLook& look = active ? kActiveLook : kInactiveLook;
  // The lit fill is used only while the box is active, so a hovered inactive box looks the same as
  // an idle one.
  g.FillRoundRect(active && mHover ? kBoxLit : kBox, r, 6.5f);
  g.DrawRoundRect(kOuterRing, r, 6.5f, 1.f);
  g.DrawRoundRect(look.innerRing, r.GetPadded(-0.5f), 6.f, 0.45f);
  // Covers the box fill except its outer ring, where the hover colour shows.
  g.FillRoundRect(look.face, r.GetPadded(-1.5f), 5.5f);
  std::string text;
  if (const kit::IParam* param = GetParam()) param->GetDisplay(text);
  // The right inset is larger than the left so the text stays clear of the chevron, which is drawn
  // between R − 17.4 and R − 10.6.
  g.DrawText(kit::IText(kTextSize, look.text, kFontMono, kit::EAlign::kNear, kit::EVAlign::kMiddle), text,
             kit::IRECT(r.L + 11.5f, r.T + 11.5f, r.R - 29.5f, r.B - 11.5f));
  const float cy = r.MH();
  g.FillTriangle(look.chevron, r.R - 17.4f, cy - 2.f, r.R - 10.6f, cy - 2.f, r.R - 14.f, cy + 2.2f);
}

void ParamDropdown::OnMouseDown(float, float, const kit::IMouseMod&) {
  const kit::IParam* param = GetParam();
  if (!param) return;
  // The plain value is rounded before it is compared with each whole item index. Example: a plain
  // value of 2 checks the third item only.
  const double current = std::round(param->Value());
  for (int i = 0; i < mMenu.NItems(); ++i) mMenu.GetItem(i)->SetChecked(i == current);
  GetUI()->CreatePopupMenu(*this, mMenu, GetRECT(), 0);
}

// The index comes from the chosen item of the menu passed in, not from valIdx.
void ParamDropdown::OnPopupMenuSelection(kit::IPopupMenu* menu, int) {
  if (!menu) return;
  const int i = menu->GetChosenItemIdx();
  const int n = mMenu.NItems();
  // The n < 2 check keeps the division below from running with a divisor of zero. Example: with 5
  // items, choosing item 3 writes 3 / 4 = 0.75.
  if (i < 0 || i >= n || n < 2) return;
  SetValue(static_cast<double>(i) / (n - 1));
  SetDirty(true);
}

// The hover flag lives in mHover and is changed only through the shared helper.
void ParamDropdown::OnMouseOver(float, float, const kit::IMouseMod&) {
  SetHoverState(*this, mHover, true);
}

void ParamDropdown::OnMouseOut() { SetHoverState(*this, mHover, false); }

} // namespace orvelle
