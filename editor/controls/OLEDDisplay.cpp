/*
 * Draws the readout and, for parameters with display texts, turns presses, wheel steps and menu
 * choices into text indices written through SelectIndex. Draw paints the frame, the optional label
 * band and the main text inside DrawDimmedWhileDisabled. PlaceMainText chooses the main text's
 * size and rectangle, keeping clear of the chevrons when the parameter is enumerated. The value
 * menu is one member rebuilt on every press, and the chosen item's position, not its tag, is the
 * index.
 */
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
// The label's font size as a share of the main size. Example: 14 gives about 10.9.
constexpr float kLabelScale = 0.78f;
constexpr float kLabelShare = 0.3f;  // of the inner height, above the main text
constexpr float kChevronInset = 9.f;  // from the right edge to the chevrons' middle
constexpr float kChevronHalfWidth = 3.f;
constexpr float kChevronGap = 1.f;  // kept free between a value and the chevrons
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
  // Without a parameter the index is 0.
  return param ? static_cast<int>(std::round(param->Value())) : 0;
}

// Spaces the texts evenly over the normalised range. Example: with four texts, index 2 becomes 2 /
// 3.
void OLEDDisplay::SelectIndex(int idx) {
  const int n = NTexts();
  // A single text has one value: 0, not 0 / 0.
  SetValue(n > 1 ? static_cast<double>(idx) / (n - 1) : 0.0);
  // Unlike the redraw-only calls elsewhere in this file, this marks the control dirty with true.
  SetDirty(true);
}

void OLEDDisplay::SetDisplayText(std::string_view text) {
  // An empty text brings back the value display, since MainText tests for emptiness.
  mFixedText = text;
  SetDirty(false);
}

void OLEDDisplay::Draw(kit::IGraphics& g) {
  DrawDimmedWhileDisabled(g, *this, [&] {
    const kit::IRECT& b = GetRECT();
    // Compact displays use smaller corners.
    const float radius = IsCompact() ? 4.f : 8.f;
    g.FillRoundRect(kEditorColors.oledFill, b, radius);
    g.DrawRoundRect(kEditorColors.oledFrame, b, radius, 1.f);
    const kit::IRECT inner = InnerRect();
    // The label takes the top 30 % of the inner height, and the main text sits below it.
    if (!mLabel.empty())
      g.DrawText(kit::IText(kLabelScale * mFontSize, kEditorColors.accent, kFontMono, kit::EAlign::kNear,
                            kit::EVAlign::kTop),
                 mLabel, kit::IRECT(inner.L, inner.T, inner.R, inner.T + kLabelShare * inner.H()));
    const std::string text = MainText();
    const TextPlacement placed = PlaceMainText(g, text);
    g.DrawText(placed.style, text, placed.rect);
    if (IsEnumerated()) DrawChevrons(g);
  });
}

std::string OLEDDisplay::MainText() const {
  // A fixed text is shown without the unit.
  if (!mFixedText.empty()) return mFixedText;
  std::string text;
  // Without a parameter the main text is empty.
  if (const kit::IParam* param = GetParam()) {
    param->GetDisplay(text);
    text += mUnit;
  }
  return text;
}

OLEDDisplay::TextPlacement OLEDDisplay::PlaceMainText(const kit::IGraphics& g, std::string_view text) const {
  const kit::IRECT inner = InnerRect();
  // With no label the main text gets the whole inner area, inset by a further 1 or 3 pixels. With
  // a label it gets the part below the label band.
  const kit::IRECT area = mLabel.empty() ? inner.GetPadded(IsCompact() ? -1.f : -3.f)
                                         : kit::IRECT(inner.L, inner.T + kLabelShare * inner.H(), inner.R, inner.B);
  const kit::IText full(mFontSize, kEditorColors.oledText, kFontMono);
  // A plain display fits the text to the area's width and centres it there.
  if (!IsEnumerated()) return {FitText(g, full, text, area.W(), kMinTextSize), area};
  // Centred as long as it clears the chevrons; a longer value moves left just enough (into the
  // inner margin too), and only one too wide for the room left of them is drawn smaller.
  const float roomRight = ChevronLeft() - kChevronGap;
  // The fitting width runs from the inner left edge to just short of the chevrons, which is wider
  // than the centred area allows.
  const kit::IText style = FitText(g, full, text, roomRight - inner.L, kMinTextSize);
  kit::IRECT measured = area;
  // Measures the text in the fitted style; half its width positions it about its centre.
  const float half = 0.5f * g.MeasureText(style, text, measured);
  // Example: with an area centre of 100 and room up to 140, a 60-pixel text stays centred at 100.
  // A 100-pixel text moves to centre 90, spanning 40..140.
  const float centre = std::min(area.MW(), roomRight - half);
  return {style, kit::IRECT(centre - half, area.T, centre + half, area.B)};
}

// A labelled display is never compact, whatever its height.
bool OLEDDisplay::IsCompact() const { return mLabel.empty() && GetRECT().H() <= kCompactMaxHeight; }

kit::IRECT OLEDDisplay::InnerRect() const { return GetRECT().GetPadded(IsCompact() ? -3.f : -5.f); }

// Example: R - 9 - 3 puts the chevrons' left edge 12 pixels from the right.
float OLEDDisplay::ChevronLeft() const { return GetRECT().R - kChevronInset - kChevronHalfWidth; }

void OLEDDisplay::DrawChevrons(kit::IGraphics& g) const {
  const kit::IRECT& b = GetRECT();
  const kit::IColor& chevron = mHover ? kEditorColors.oledText : kEditorColors.oledChevron;
  const float cx = b.R - kChevronInset;
  const float cy = b.MH();
  const float w = kChevronHalfWidth;
  // The up chevron points down to 1 pixel above the middle, and the down chevron sits mirrored
  // below, leaving a 2-pixel gap.
  g.FillTriangle(chevron, cx - w, cy - 5.f, cx + w, cy - 5.f, cx, cy - 1.f);
  g.FillTriangle(chevron, cx - w, cy + 5.f, cx + w, cy + 5.f, cx, cy + 1.f);
  // mHover is set true only for enumerated displays, so only they get the frame.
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
  if (IsEnumerated()) IControl::OnMouseDblClick(x, y, mod);
  else SetValueToDefault();
}

void OLEDDisplay::OnPopupMenuSelection(kit::IPopupMenu* menu, int) {
  if (!menu) return;
  const int idx = menu->GetChosenItemIdx();
  // The index is checked against the current number of texts.
  if (idx >= 0 && idx < NTexts()) SelectIndex(idx);
}

void OLEDDisplay::OnMouseWheel(float, float, const kit::IMouseMod&, float delta) {
  const int n = NTexts();
  // With fewer than two texts there is nothing to step to.
  if (n < 2) return;
  // Clamping lets an out-of-range value step from the nearest end.
  const int cur = std::clamp(CurrentIndex(), 0, n - 1);
  int next = delta > 0.f ? cur + 1 : cur - 1;
  // Steps wrap around. Example: with three texts, stepping up from 2 gives 0, and stepping down
  // from 0 gives 2.
  if (next < 0) next = n - 1;
  if (next >= n) next = 0;
  SelectIndex(next);
}

void OLEDDisplay::OnMouseOver(float, float, const kit::IMouseMod&) {
  // Only enumerated displays light up on hover, but leaving always clears the hover state.
  if (IsEnumerated()) SetHoverState(*this, mHover, true);
}

void OLEDDisplay::OnMouseOut() { SetHoverState(*this, mHover, false); }

} // namespace orvelle
