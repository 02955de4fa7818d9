/*
 * Draws the pill inside DrawDimmedWhileDisabled and writes 0 or 1 depending on which side of the
 * centre a press lands. The selected half is read from the parameter's plain value rather than
 * from the last press, so values set from anywhere else show here as well.
 */
#include "editor/controls/PillToggle.h"

#include "editor/EditorColors.h"
#include "editor/EditorTypes.h"
#include "editor/controls/DisabledLayer.h"
#include "kit/plugin/IParam.h"

namespace orvelle {

namespace {
constexpr float kLabelSize = 14.f;
}

bool PillToggle::IsOn() const {
  const kit::IParam* param = GetParam();
  return param && param->Value() > 0.5;
}

// MW is the horizontal centre in absolute coordinates. A press exactly on the centre counts as the
// left half and writes 0.
void PillToggle::OnMouseDown(float x, float, const kit::IMouseMod&) {
  SetValue(x > GetRECT().MW() ? 1.0 : 0.0);
  SetDirty(true);
}

void PillToggle::Draw(kit::IGraphics& g) {
  DrawDimmedWhileDisabled(g, *this, [&] {
    const kit::IRECT& r = GetRECT();
    const float m = r.MW();
    const bool on = IsOn();
    g.FillRoundRect(kEditorColors.trackFill, r, 8.f);
    g.DrawRoundRect(kEditorColors.frameLine, r, 8.f, 1.f);
    // The selected half sits 1 px inside the frame and meets the divider at the centre. The labels
    // are centred over the full halves.
    const kit::IRECT selected = on ? kit::IRECT(m, r.T + 1.f, r.R - 1.f, r.B - 1.f)
                                   : kit::IRECT(r.L + 1.f, r.T + 1.f, m, r.B - 1.f);
    g.FillRoundRect(kEditorColors.selectedFill, selected, 7.f);
    g.DrawLine(kEditorColors.frameLine, m, r.T + 4.f, m, r.B - 4.f, 1.f);
    const kit::IText lit(kLabelSize, kEditorColors.brightText, kFontMono);
    const kit::IText unlit(kLabelSize, kEditorColors.inactive, kFontMono);
    // The left label is bright while the toggle is off, and the right label while it is on.
    g.DrawText(on ? unlit : lit, mLeftLabel, kit::IRECT(r.L, r.T, m, r.B));
    g.DrawText(on ? lit : unlit, mRightLabel, kit::IRECT(m, r.T, r.R, r.B));
  });
}

} // namespace orvelle
