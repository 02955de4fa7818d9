/*
 * Draws the lamp button from the parameter's plain value and flips the value on each press. When
 * it is on, the frame and the lamp take the amber colour; when it is off, they take the frame
 * colour, with a rim around the lamp.
 */
#include "editor/controls/RetriggerButton.h"

#include "editor/EditorColors.h"
#include "editor/EditorTypes.h"
#include "kit/graphics/IGraphics.h"
#include "kit/plugin/IParam.h"

namespace orvelle {

bool RetriggerButton::IsOn() const {
  const kit::IParam* param = GetParam();
  return param && param->Value() > 0.5;
}

// The flip reads the control's own value, while the drawing reads the parameter's plain value.
void RetriggerButton::OnMouseDown(float, float, const kit::IMouseMod&) {
  SetValue(GetValue() > 0.5 ? 0.0 : 1.0);
  SetDirty(true);
}

void RetriggerButton::Draw(kit::IGraphics& g) {
  const kit::IRECT& r = GetRECT();
  const bool on = IsOn();
  g.FillRoundRect(BackgroundColor(), r, 8.f);
  if (on) g.DrawRoundRect(kEditorColors.selectorAmber, r, 8.f, 1.2f);
  else g.DrawRoundRect(kEditorColors.frameLine, r, 8.f, 1.f);
  // The lamp centre sits 16 px in with a 4 px radius, and the label starts at 26 px, clear of it.
  const float lampX = r.L + 16.f, lampY = r.MH();
  if (on) {
    g.FillCircle(kEditorColors.selectorAmber, lampX, lampY, 4.f);
  } else {
    g.FillCircle(kEditorColors.frameLine, lampX, lampY, 4.f);
    g.DrawCircle(kEditorColors.lampRim, lampX, lampY, 4.f, 1.f);
  }
  g.DrawText(kit::IText(14.f, on ? kEditorColors.brightText : kEditorColors.inactive, kFontMono, kit::EAlign::kNear),
             "Retrig", kit::IRECT(r.L + 26.f, r.T, r.R - 4.f, r.B));
}

} // namespace orvelle
