/*
 * The small rotary knob, drawn dimmed while disabled. The knob's geometry is fixed by its bounds
 * alone, and a 32-pixel band is always kept under it for an upper-cased label and a value pill.
 * SetLabel lets the label change at run time and triggers only a redraw. The body's appearance
 * comes from kBodyStyle, which is passed to the shared body drawing.
 */
#include "editor/controls/MiniKnob.h"

#include <algorithm>
#include <cctype>

#include "editor/EditorColors.h"
#include "editor/EditorTypes.h"
#include "editor/controls/DisabledLayer.h"
#include "kit/graphics/IGraphics.h"

namespace orvelle {

namespace {
constexpr float kLabelBand = 32.f;  // label line and pill under the knob
constexpr float kLabelSize = 12.f;
constexpr float kPillHalfWidth = 24.f;
constexpr float kPillHeight = 16.f;
}

const KnobBodyStyle MiniKnob::kBodyStyle{
  .dots = 36, .dotRadius = 1.5f, .ringDistance = 0.82f, .litGlowRadius = 3.f, .litGlowOpacity = 0.12f,
  .wellShadowOpacity = 0.25f, .wellShadowLift = 0.12f, .wellShadowRadius = 0.82f, .wellFloorRadius = 0.78f,
  .capRadius = 0.7f, .capShadowOpacity = 0.3f, .capShadowDx = 0.5f, .capShadowDy = 1.5f,
  .highlightOpacity = 0.4f, .highlightLift = 0.12f, .highlightRadius = 0.82f,
  .shadeOpacity = 0.25f, .shadeDrop = 0.15f, .shadeRadius = 0.78f, .rimAlpha = 15, .rimWidth = 0.6f,
  .pointerDistance = 0.52f, .pointerRadius = 2.5f, .pointerGlowRadius = 4.f, .pointerGlowOpacity = 0.2f,
};

void MiniKnob::SetLabel(std::string_view label) {
  mLabel = label;
  // Passing false redraws the control without triggering its action, so a label change never
  // reports a parameter edit.
  SetDirty(false);
}

void MiniKnob::Draw(kit::IGraphics& g) {
  // Everything, including the label and pill, is drawn inside this wrapper, so all of it dims
  // together.
  DrawDimmedWhileDisabled(g, *this, [&] {
    const kit::IRECT& b = GetRECT();
    // The knob's geometry never depends on the label and value flags.
    const float knobBottom = b.B - kLabelBand;
    const float knobTop = b.T + 2.f;
    const float cx = b.MW();
    const float cy = 0.5f * (knobBottom + knobTop);
    // For example, a 60×92 control gives a knob height of 92 - 32 - 2 = 58, so r = 0.42 × 58 ≈
    // 24.4.
    const float r = 0.42f * std::min(knobBottom - knobTop, b.W());
    const float v = static_cast<float>(GetValue());
    DrawKnobBody(g, cx, cy, r, v);
    DrawModArc(g, cx, cy, kBodyStyle.ringDistance * r, v);
    // The label takes the band's top 14 pixels, and the 48-wide, 16-high pill sits at the bottom,
    // centred on the knob.
    if (mShowLabel) DrawLabel(g, kit::IRECT(b.L, b.B - kLabelBand, b.R, b.B - 18.f));
    if (mShowValue) DrawValuePill(g, kit::IRECT(cx - kPillHalfWidth, b.B - kPillHeight, cx + kPillHalfWidth, b.B));
  });
}

void MiniKnob::DrawLabel(kit::IGraphics& g, const kit::IRECT& r) const {
  // Upper-casing a copy leaves the stored label as it was given, so a later SetLabel still starts
  // from the original text.
  std::string upper = mLabel;
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
  g.DrawText(kit::IText(kLabelSize, kEditorColors.labelText, kFontMono, kit::EAlign::kCenter, kit::EVAlign::kTop),
             upper, r);
}

} // namespace orvelle
