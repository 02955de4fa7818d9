/*
 * Draws a six-toothed gear outline and a centre hole as a single stroked path, scaled from a
 * 24-unit design to the smaller side of the control. Each tooth is built around its centre angle
 * from a flank, an arc across the tooth top, a second flank and an arc along the root. Any press
 * anywhere in the control calls the click function, if one is set.
 */
#include "editor/controls/GearButton.h"

#include <algorithm>
#include <cmath>

#include "editor/EditorColors.h"
#include "kit/graphics/IGraphics.h"

namespace orvelle {

void GearButton::OnMouseDown(float, float, const kit::IMouseMod&) {
  // The press position and modifiers are ignored.
  if (mClickFunc) mClickFunc();
}

void GearButton::Draw(kit::IGraphics& g) {
  const kit::IColor& c = IsLit() ? kEditorColors.accent : kEditorColors.dimText;
  const kit::IRECT work = GetRECT().GetPadded(-1.f);
  const float cx = work.MW();
  const float cy = work.MH();
  // s maps the 24-unit design onto the control: a 26×26 control padded to 24×24 gives s = 1.
  const float s = std::min(work.W(), work.H()) / 24.f;
  const float ro = 0.98f * 10.5f * s;  // tooth tops
  const float rc = 10.5f * s;          // where the flanks bend
  const float ri = 7.8f * s;           // roots
  const float rh = 3.f * s;            // hole
  const float lineWidth = 1.5f * s;

  struct P { float x, y; };
  auto polar = [&](float a, float r) { return P{cx + r * std::cos(a), cy + r * std::sin(a)}; };
  // The midpoint of the quadratic curve through p0 with control c ending at p2.
  auto midpoint = [](P p0, P ctl, P p2) {
    return P{0.25f * p0.x + 0.5f * ctl.x + 0.25f * p2.x, 0.25f * p0.y + 0.5f * ctl.y + 0.25f * p2.y};
  };
  constexpr float d1 = 0.2303834706544876f;  // half a tooth top
  // The angle either side of a tooth's centre at which its flanks leave the root and pass the bend
  // radius.
  constexpr float d2 = 0.3686135709285736f;
  constexpr float h = 0.5235987901687622f;   // half a tooth period
  constexpr float kTwoPi = 6.2831854820251465f;

  g.PathClear();
  for (int i = 0; i < 6; ++i) {
    const float a = static_cast<float>(i) * kTwoPi / 6.f;
    const P start = polar(a - d2, ri);
    // Only the first tooth moves the pen; each later tooth continues from the previous tooth's
    // root, and PathClose joins the last root back to the start.
    if (i == 0) g.PathMoveTo(start.x, start.y);
    // Each flank is drawn as two straight segments through the midpoint of its quadratic curve,
    // rather than as a curve.
    P p = midpoint(start, polar(a - d2, rc), polar(a - d1, ro));
    g.PathLineTo(p.x, p.y);
    p = polar(a - d1, ro);
    g.PathLineTo(p.x, p.y);
    // Four chords from a - d1 to a + d1 approximate the tooth top's arc.
    for (int j = 1; j <= 4; ++j) {
      p = polar(a - d1 + static_cast<float>(j) * 0.25f * 2.f * d1, ro);
      g.PathLineTo(p.x, p.y);
    }
    p = midpoint(polar(a + d1, ro), polar(a + d2, rc), polar(a + h - d1, ri));
    g.PathLineTo(p.x, p.y);
    p = polar(a + h - d1, ri);
    g.PathLineTo(p.x, p.y);
    // The root arc runs from a + h - d1 to a + h + d1, centred halfway between this tooth and the
    // next.
    for (int j = 1; j <= 4; ++j) {
      p = polar(a + h - d1 + static_cast<float>(j) * 0.25f * 2.f * d1, ri);
      g.PathLineTo(p.x, p.y);
    }
  }
  g.PathClose();
  g.PathStroke(c, lineWidth);
  g.DrawCircle(c, cx, cy, rh, lineWidth);
}

} // namespace orvelle
