/*
 * Implements the shared knob drawing. DrawBody paints layered circles scaled by the radius from a
 * KnobBodyStyle: the outer disc, a track well with a shadow and a floor, a ring of track dots with
 * lit dots up to the value, a shaded cap with a rim, and a glowing pointer dot. DrawModArc lays
 * dots along the same ring for live modulation. All of these place their angles through Angle, so
 * the dots, the arc and the pointer share one sweep.
 */
#include "editor/controls/RotaryKnob.h"

#include <algorithm>
#include <cmath>

#include "editor/EditorColors.h"
#include "editor/EditorTypes.h"
#include "kit/graphics/IGraphics.h"
#include "kit/plugin/IParam.h"

namespace orvelle {

namespace {

constexpr kit::IColor kOuterDisc{255, 38, 38, 46};
constexpr kit::IColor kTrackWell{255, 14, 14, 22};
constexpr kit::IColor kShadow{255, 0, 0, 0};
constexpr kit::IColor kTrackDot{255, 22, 22, 30};
constexpr kit::IColor kCap{255, 36, 36, 46};
constexpr kit::IColor kCapHighlight{255, 50, 50, 60};
constexpr kit::IColor kCapShade{255, 24, 24, 34};
// The well is drawn at this fraction of the radius R, and the shadow and floor sizes in the style
// are fractions of the well.
constexpr float kWellRadius = 0.92f;   // × R
constexpr float kWellFloorDrop = 0.05f;  // × well radius
// Values at or below this light no dots at all, so a knob at zero shows an unlit track.
constexpr float kLitThreshold = 0.005f;
constexpr float kModArcMin = 0.001f;
constexpr float kModDotRadius = 2.5f;
constexpr float kValueTextSize = 11.f;
constexpr float kPillRadius = 3.f;

// Fills a circle at the given distance and angle in radians around the centre (cx, cy).
void Dot(kit::IGraphics& g, const kit::IColor& color, float cx, float cy, float angle, float distance, float radius) {
  g.FillCircle(color, cx + distance * std::cos(angle), cy + distance * std::sin(angle), radius);
}

} // namespace

RotaryKnob::RotaryKnob(const kit::IRECT& bounds, int paramIdx, const kit::IColor& color, const char* label,
                       bool showLabel, bool showValue)
    : IKnobControlBase(bounds, paramIdx, EDirection::kVertical, kGearing),
      mColor(color),
      mLabel(label ? label : ""),
      mShowLabel(showLabel),
      mShowValue(showValue) {}

// The box is 120 × 120, centred on the control's centre whatever its bounds.
kit::IRECT RotaryKnob::KnobDragBounds() const {
  const float cx = GetRECT().MW();
  const float cy = GetRECT().MH();
  return {cx - kDragBoxHalf, cy - kDragBoxHalf, cx + kDragBoxHalf, cy + kDragBoxHalf};
}

void RotaryKnob::DrawBody(kit::IGraphics& g, const KnobBodyStyle& s, float cx, float cy, float r, float v) {
  const kit::IColor& accent = kEditorColors.accent;
  const float well = kWellRadius * r;
  const float ring = s.ringDistance * r;
  // Dot i sits at i / dots of the sweep, so the last track dot falls one step short of the sweep's
  // end.
  const float step = 1.f / static_cast<float>(s.dots);

  g.FillCircle(kOuterDisc, cx, cy, r);
  g.FillCircle(kTrackWell, cx, cy, well);
  g.FillCircle(kShadow.WithOpacity(s.wellShadowOpacity), cx, cy - s.wellShadowLift * well, s.wellShadowRadius * well);
  g.FillCircle(kTrackWell, cx, cy + kWellFloorDrop * well, s.wellFloorRadius * well);

  for (int i = 0; i < s.dots; ++i) Dot(g, kTrackDot, cx, cy, Angle(static_cast<float>(i) * step), ring, s.dotRadius);
  if (v > kLitThreshold) {
    // Lit up to the value; at v = 1 the last one sits at the sweep's end, past the track.
    const int n = static_cast<int>(static_cast<float>(s.dots) * v);
    for (int i = 0; i <= n; ++i) {
      const float a = Angle(static_cast<float>(i) * step);
      Dot(g, accent, cx, cy, a, ring, s.dotRadius);
      Dot(g, accent.WithOpacity(s.litGlowOpacity), cx, cy, a, ring, s.litGlowRadius);
    }
  }

  const float c = s.capRadius * r;
  g.FillCircle(kShadow.WithOpacity(s.capShadowOpacity), cx + s.capShadowDx, cy + s.capShadowDy, c + s.capShadowDx);
  g.FillCircle(kCap, cx, cy, c);
  g.FillCircle(kCapHighlight.WithOpacity(s.highlightOpacity), cx, cy - s.highlightLift * c, s.highlightRadius * c);
  g.FillCircle(kCapShade.WithOpacity(s.shadeOpacity), cx, cy + s.shadeDrop * c, s.shadeRadius * c);
  g.DrawCircle(kit::IColor(s.rimAlpha, 255, 255, 255), cx, cy, c, s.rimWidth);

  // The pointer follows v continuously, while the lit dots move in whole steps.
  const float pointer = Angle(v);
  Dot(g, accent, cx, cy, pointer, s.pointerDistance * c, s.pointerRadius);
  Dot(g, accent.WithOpacity(s.pointerGlowOpacity), cx, cy, pointer, s.pointerDistance * c, s.pointerGlowRadius);
}

void RotaryKnob::DrawModArc(kit::IGraphics& g, float cx, float cy, float ringRadius, float v) const {
  const float o = mModOffset;
  // The negated test also returns when the offset is NaN, because every comparison with NaN is
  // false.
  if (!(std::fabs(o) > kModArcMin)) return;
  // The arc runs from the value toward value + offset and is clipped to 0..1. Example: v = 0.8 and
  // o = +0.3 give 0.8..1.0, and v = 0.2 and o = −0.3 give 0..0.2.
  const float s = o >= 0.f ? v : std::max(v + o, 0.f);
  const float e = o >= 0.f ? std::min(v + o, 1.f) : v;
  const float as = Angle(s);
  const float span = Angle(e) - as;
  // Uses ten intervals per radian of span, and never fewer than two. Example: a full sweep spans
  // 4.712 rad, giving n = 47 and 48 dots.
  const int n = std::max(static_cast<int>(10.f * span), 2);
  for (int i = 0; i <= n; ++i)
    Dot(g, kEditorColors.modArc, cx, cy, as + span * static_cast<float>(i) / static_cast<float>(n), ringRadius,
        kModDotRadius);
}

void RotaryKnob::DrawValuePill(kit::IGraphics& g, const kit::IRECT& pill) const {
  g.FillRoundRect(kEditorColors.valuePill, pill, kPillRadius);
  g.DrawText(kit::IText(kValueTextSize, kEditorColors.accent, kFontMono), ValueText(), pill);
}

// A control with no parameter yields an empty string.
std::string RotaryKnob::ValueText() const {
  std::string text;
  if (const kit::IParam* param = GetParam()) param->GetDisplay(text);
  return text;
}

} // namespace orvelle
