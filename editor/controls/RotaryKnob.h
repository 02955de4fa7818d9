#pragma once
// What the two rotary knobs share: the fields the layouts and the plug-in's editor hooks set,
// the 120 × 120 drag box, the sweep angle, the knob body, the modulation arc and the value text.
// Value editing is the kit knob base's (vertical, gearing 1.5); the knobs only draw.
// UI thread only.
#include <string>

#include "kit/graphics/controls/IKnobControlBase.h"

namespace orvelle {

// Proportions of one knob class's body, relative to its radius R and its cap radius c.
struct KnobBodyStyle {
  int dots;                 // value ring, also the modulation arc's ring
  float dotRadius;
  float ringDistance;       // × R
  float litGlowRadius;
  float litGlowOpacity;
  float wellShadowOpacity;
  float wellShadowLift;     // × well radius
  float wellShadowRadius;   // × well radius
  float wellFloorRadius;    // × well radius
  float capRadius;          // × R
  float capShadowOpacity;
  float capShadowDx;
  float capShadowDy;        // the shadow's radius grows by capShadowDx too
  float highlightOpacity;
  float highlightLift;      // × c
  float highlightRadius;    // × c
  float shadeOpacity;
  float shadeDrop;          // × c
  float shadeRadius;        // × c
  int rimAlpha;
  float rimWidth;
  float pointerDistance;    // × c
  float pointerRadius;
  float pointerGlowRadius;
  float pointerGlowOpacity;
};

class RotaryKnob : public kit::IKnobControlBase {
public:
  static constexpr double kGearing = 1.5;
  static constexpr float kDragBoxHalf = 60.f;

  RotaryKnob(const kit::IRECT& bounds, int paramIdx, const kit::IColor& color, const char* label, bool showLabel,
             bool showValue);

  // Centred on the control, the same for every knob size, so drag sensitivity does not depend
  // on the size.
  kit::IRECT KnobDragBounds() const override;

  // The sweep: normalised 0..1 to radians, clockwise from the lower left over the top.
  static float Angle(float normalized) { return 2.356f + 4.712f * normalized; }

  kit::IColor mColor;
  std::string mLabel;
  bool mShowLabel;
  bool mShowValue;
  // Live modulation in normalised units, drawn as an arc from the value; written by the editor's
  // idle hook.
  float mModOffset = 0.f;

protected:
  static void DrawBody(kit::IGraphics& g, const KnobBodyStyle& style, float cx, float cy, float r, float v);
  // Dots on the value ring from the value to value + mModOffset (clipped to the sweep).
  void DrawModArc(kit::IGraphics& g, float cx, float cy, float ringRadius, float v) const;
  // The value pill: box filled, the parameter's display text centred in it.
  void DrawValuePill(kit::IGraphics& g, const kit::IRECT& pill) const;
  // The parameter's display text for its current value; empty without a parameter.
  std::string ValueText() const;
};

} // namespace orvelle
