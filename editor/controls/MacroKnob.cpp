/*
 * The large rotary knob. Its draw method fits the knob body and modulation arc into the bounds,
 * then adds the label and value pill in a band along the bottom. The body's appearance comes
 * entirely from kBodyStyle, which is passed to the shared body drawing. Unlike the small knob,
 * nothing here dims the drawing while the control is disabled.
 */
#include "editor/controls/MacroKnob.h"

#include <algorithm>

#include "editor/EditorColors.h"
#include "editor/EditorTypes.h"
#include "kit/graphics/IGraphics.h"

namespace orvelle {

namespace {
constexpr float kTextBand = 36.f;  // label line and pill, reserved when either is shown
constexpr float kInset = 4.f;
constexpr float kLabelSize = 12.f;
constexpr float kPillHalfWidth = 30.f;
constexpr float kPillHeight = 18.f;
}

const KnobBodyStyle MacroKnob::kBodyStyle{
  .dots = 48, .dotRadius = 2.f, .ringDistance = 0.84f, .litGlowRadius = 4.f, .litGlowOpacity = 0.15f,
  .wellShadowOpacity = 0.3f, .wellShadowLift = 0.15f, .wellShadowRadius = 0.85f, .wellFloorRadius = 0.82f,
  .capRadius = 0.72f, .capShadowOpacity = 0.35f, .capShadowDx = 1.f, .capShadowDy = 2.f,
  .highlightOpacity = 0.45f, .highlightLift = 0.15f, .highlightRadius = 0.85f,
  .shadeOpacity = 0.3f, .shadeDrop = 0.2f, .shadeRadius = 0.8f, .rimAlpha = 18, .rimWidth = 0.8f,
  .pointerDistance = 0.58f, .pointerRadius = 3.f, .pointerGlowRadius = 5.5f, .pointerGlowOpacity = 0.25f,
};

void MacroKnob::Draw(kit::IGraphics& g) {
  const kit::IRECT& b = GetRECT();
  const bool reserve = mShowLabel || mShowValue;
  // With a label or value the 36-pixel band is reserved and the sides get no inset; without one,
  // all four sides are inset by 4. For example, a 100×136 control with a label gives a 100×96 area
  // and r = 0.44 × 96 ≈ 42.2.
  const kit::IRECT area = reserve ? kit::IRECT(b.L, b.T + kInset, b.R, b.B - kTextBand)
                                  : kit::IRECT(b.L + kInset, b.T + kInset, b.R - kInset, b.B - kInset);
  const float cx = area.MW();
  const float cy = area.MH();
  const float r = 0.44f * std::min(area.H(), area.W());
  const float v = static_cast<float>(GetValue());
  DrawKnobBody(g, cx, cy, r, v);
  // The modulation arc is drawn at the same radius as the dot ring.
  DrawModArc(g, cx, cy, kBodyStyle.ringDistance * r, v);

  // An empty label draws nothing, while the value pill still appears whenever mShowValue is set.
  if (mShowLabel && !mLabel.empty())
    g.DrawText(kit::IText(kLabelSize, kEditorColors.labelText, kFontMono, kit::EAlign::kCenter, kit::EVAlign::kTop),
               mLabel, kit::IRECT(b.L, b.B - kTextBand, b.R, b.B - 22.f));
  // The pill is 60 wide and 18 high, centred on the control and placed on its bottom edge.
  if (mShowValue) DrawValuePill(g, kit::IRECT(b.MW() - kPillHalfWidth, b.B - kPillHeight, b.MW() + kPillHalfWidth, b.B));
}

} // namespace orvelle
