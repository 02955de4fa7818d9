#include "editor/controls/OLEDDisplay.h"

#include <algorithm>
#include <cmath>

#include "editor/EditorColors.h"
#include "editor/EditorTypes.h"
#include "editor/controls/DisabledLayer.h"
#include "editor/controls/FitText.h"
#include "editor/controls/HoverState.h"
#include "kit/graphics/IGraphics.h"
#include "kit/plugin/IParam.h"

namespace orvelle {

namespace {
constexpr float kCompactMaxHeight = 24.f;
constexpr float kLabelScale = 0.78f;
constexpr float kLabelShare = 0.3f;  // of the inner height, above the main text
constexpr float kChevronInset = 9.f;
constexpr float kMinTextSize = 8.f;
constexpr kit::IColor kHoverFrame{45, 232, 150, 30};
}

OLEDDisplay::OLEDDisplay(const kit::IRECT& bounds, const char* label, float fontSize, int paramIdx, const char* unit)
    : IControl(bounds, paramIdx), mLabel(label ? label : ""), mUnit(unit ? unit : ""), mFontSize(fontSize) {}

int OLEDDisplay::NTexts() const {
  const kit::IParam* param = GetParam();
  return param ? param->NDisplayTexts() : 0;
}

int OLEDDisplay::CurrentIndex() const {
  const kit::IParam* param = GetParam();
  return param ? static_cast<int>(std::round(param->Value())) : 0;
}

void OLEDDisplay::SelectIndex(int idx) {
  const int n = NTexts();
  // A single text has one value: 0, not 0 / 0.
  SetValue(n > 1 ? static_cast<double>(idx) / (n - 1) : 0.0);
  SetDirty(true);
}

void OLEDDisplay::SetDisplayText(std::string_view text) {
  mFixedText = text;
  SetDirty(false);
}

void OLEDDisplay::Draw(kit::IGraphics& g) {
  DrawDimmedWhileDisabled(g, *this, [&] {
    const kit::IRECT& b = GetRECT();
    const bool compact = mLabel.empty() && b.H() <= kCompactMaxHeight;
    const float radius = compact ? 4.f : 8.f;
    g.FillRoundRect(kEditorColors.oledFill, b, radius);
    g.DrawRoundRect(kEditorColors.oledFrame, b, radius, 1.f);
    DrawTexts(g, b.GetPadded(compact ? -3.f : -5.f), compact);
    if (IsEnumerated()) DrawChevrons(g);
  });
}

void OLEDDisplay::DrawTexts(kit::IGraphics& g, const kit::IRECT& inner, bool compact) const {
  const float labelBottom = inner.T + kLabelShare * inner.H();
  if (!mLabel.empty())
    g.DrawText(kit::IText(kLabelScale * mFontSize, kEditorColors.accent, kFontMono, kit::EAlign::kNear,
                          kit::EVAlign::kTop),
               mLabel, kit::IRECT(inner.L, inner.T, inner.R, labelBottom));

  std::string text = mFixedText;
  if (text.empty()) {
    if (const kit::IParam* param = GetParam()) {
      param->GetDisplay(text);
      text += mUnit;
    }
  }
  const kit::IRECT textRect = mLabel.empty() ? inner.GetPadded(compact ? -1.f : -3.f)
                                             : kit::IRECT(inner.L, labelBottom, inner.R, inner.B);
  // An enumerated display keeps its value text clear of the chevrons at its right edge.
  const float room = IsEnumerated() ? textRect.W() - 4.f * kChevronInset : textRect.W();
  g.DrawText(FitText(g, kit::IText(mFontSize, kEditorColors.oledText, kFontMono), text, room, kMinTextSize), text,
             textRect);
}

void OLEDDisplay::DrawChevrons(kit::IGraphics& g) const {
  const kit::IRECT& b = GetRECT();
  const kit::IColor& chevron = mHover ? kEditorColors.oledText : kEditorColors.oledChevron;
  const float cx = b.R - kChevronInset;
  const float cy = b.MH();
  g.FillTriangle(chevron, cx - 3.f, cy - 5.f, cx + 3.f, cy - 5.f, cx, cy - 1.f);
  g.FillTriangle(chevron, cx - 3.f, cy + 5.f, cx + 3.f, cy + 5.f, cx, cy + 1.f);
  if (mHover) g.DrawRoundRect(kHoverFrame, b.GetPadded(-0.5f), 5.f, 0.7f);
}

void OLEDDisplay::BuildValueMenu() {
  mMenu.Clear();
  const kit::IParam* param = GetParam();
  if (!param) return;
  const int cur = CurrentIndex();
  for (int i = 0; i < param->NDisplayTexts(); ++i)
    mMenu.AddItem(std::string(param->GetDisplayText(i)), -1, i == cur);
}

void OLEDDisplay::OnMouseDown(float, float, const kit::IMouseMod&) {
  if (!IsEnumerated() || !GetUI()) return;
  BuildValueMenu();
  GetUI()->CreatePopupMenu(*this, mMenu, GetRECT(), 0);
}

void OLEDDisplay::OnMouseDblClick(float x, float y, const kit::IMouseMod& mod) {
  if (!IsEnumerated()) IControl::OnMouseDblClick(x, y, mod);
}

void OLEDDisplay::OnPopupMenuSelection(kit::IPopupMenu* menu, int) {
  if (!menu) return;
  const int idx = menu->GetChosenItemIdx();
  if (idx >= 0 && idx < NTexts()) SelectIndex(idx);
}

void OLEDDisplay::OnMouseWheel(float, float, const kit::IMouseMod&, float delta) {
  const int n = NTexts();
  if (n < 2) return;
  const int cur = std::clamp(CurrentIndex(), 0, n - 1);
  int next = delta > 0.f ? cur + 1 : cur - 1;
  if (next < 0) next = n - 1;
  if (next >= n) next = 0;
  SelectIndex(next);
}

void OLEDDisplay::OnMouseOver(float, float, const kit::IMouseMod&) {
  if (IsEnumerated()) SetHoverState(*this, mHover, true);
}

void OLEDDisplay::OnMouseOut() { SetHoverState(*this, mHover, false); }

} // namespace orvelle
