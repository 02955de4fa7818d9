/*
 * Draws an ADSR outline from four parameter values, read through PreviewParamValue with fallbacks
 * of 0.01, 0.3, 0.6 and 0.25. ShapeIn spreads attack, decay, a fixed 0.3 of drawn sustain and
 * release across the inner width in proportion to their values, and sets the sustain level between
 * the inner top and bottom.
 */
#include "editor/controls/EnvelopeDisplay.h"

#include <algorithm>

#include "editor/EditorColors.h"
#include "editor/controls/PreviewParam.h"
#include "kit/graphics/IGraphics.h"

namespace orvelle {

namespace {

constexpr float kSustainDrawnSeconds = 0.3f;
const kit::IColor kFrame{80, 180, 174, 166};
const kit::IColor kBaseline{40, 200, 150, 80};

} // namespace

EnvelopeDisplay::EnvelopeDisplay(const kit::IRECT& bounds, int attackParam, int decayParam, int sustainParam,
                                 int releaseParam)
    : IControl(bounds),
      mAttackParam(attackParam),
      mDecayParam(decayParam),
      mSustainParam(sustainParam),
      mReleaseParam(releaseParam) {}

// Example: a box 216 wide has an inner width of 200. With a = 0.1, d = 0.3 and r = 0.3, plus the
// drawn sustain of 0.3, the total is 1.0, so the corners fall at x0 + 20, x0 + 80, x0 + 140 and x0
// + 200, and s = 0.5 puts ys halfway up.
EnvelopeDisplay::Shape EnvelopeDisplay::ShapeIn(const kit::IRECT& b, float a, float d, float s, float r) {
  Shape shape{};
  shape.x0 = b.L + 8.f;
  const float x1 = b.R - 8.f;
  shape.yTop = b.T + 8.f;
  shape.yBottom = b.B - 8.f;
  const float w = x1 - shape.x0;
  // The 0.01 floor keeps the divisor positive.
  const float total = std::max(0.01f, d + a + kSustainDrawnSeconds + r);
  shape.xa = shape.x0 + a / total * w;
  shape.xd = shape.xa + d / total * w;
  shape.xs = shape.xd + kSustainDrawnSeconds / total * w;
  // The release end never passes the right inset.
  shape.xr = std::min(x1, shape.xs + r / total * w);
  shape.ys = shape.yBottom - (shape.yBottom - shape.yTop) * s;
  return shape;
}

void EnvelopeDisplay::Draw(kit::IGraphics& g) {
  const kit::IRECT& b = GetRECT();
  auto param = [this](int paramIdx, double fallback) {
    return static_cast<float>(PreviewParamValue(*this, paramIdx, fallback));
  };
  const Shape e = ShapeIn(b, param(mAttackParam, 0.01), param(mDecayParam, 0.3),
                          param(mSustainParam, 0.6), param(mReleaseParam, 0.25));
  g.FillRoundRect(kEditorColors.trackFill, b, 8.f);
  g.DrawRoundRect(kFrame, b, 8.f, 0.8f);
  const kit::IColor& c = kEditorColors.sourceEnvelope;
  g.DrawLine(c, e.x0, e.yBottom, e.xa, e.yTop, 1.8f);
  g.DrawLine(c, e.xa, e.yTop, e.xd, e.ys, 1.8f);
  g.DrawLine(c, e.xd, e.ys, e.xs, e.ys, 1.8f);
  g.DrawLine(c, e.xs, e.ys, e.xr, e.yBottom, 1.8f);
  // The baseline spans the full inner width beneath the shape.
  g.DrawLine(kBaseline, e.x0, e.yBottom, b.R - 8.f, e.yBottom, 0.5f);
}

} // namespace orvelle
