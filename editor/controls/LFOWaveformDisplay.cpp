#include "editor/controls/LFOWaveformDisplay.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

#include "core/modulation/ModCurve.h"
#include "core/modulation/ModTypes.h"
#include "editor/EditorColors.h"
#include "editor/controls/PreviewParam.h"
#include "kit/graphics/IGraphics.h"

namespace orvelle {

namespace {

constexpr int kPreviewSegments = 128;
constexpr uint32_t kGolden = 0x9E3779B1u;

uint32_t Finalise(uint32_t h) {
  h ^= h >> 16;
  h *= 0x85EBCA6Bu;
  h ^= h >> 13;
  h *= 0xC2B2AE35u;
  h ^= h >> 16;
  return h;
}

const kit::IColor kFrame{80, 180, 174, 166};
const kit::IColor kCentreLine{48, 255, 255, 255};
const kit::IColor kRangeLine{96, 170, 204, 255};
const kit::IColor kFill{48, 85, 136, 204};
const kit::IColor kPhaseDot{255, 170, 204, 255};
// How far the marker line and its dot (radius 3) reach either side of the phase, with room for
// their antialiased edges.
constexpr float kMarkerReach = 4.f;
constexpr float kCornerRadius = 8.f;
// The corners' width with room for the joins where they meet the straight edges.
constexpr float kCornerReach = kCornerRadius + 4.f;

} // namespace

LFOWaveformDisplay::LFOWaveformDisplay(const kit::IRECT& bounds, int shapeParam, int depthParam, int amountParam,
                                       int curveParam, int slot, const std::atomic<float>* phase)
    : IControl(bounds),
      mShapeParam(shapeParam),
      mDepthParam(depthParam),
      mAmountParam(amountParam),
      mCurveParam(curveParam),
      mSlot(slot),
      mPhase(phase) {}

float LFOWaveformDisplay::RandomStep(unsigned n) const {
  const uint32_t h = Finalise((static_cast<uint32_t>(mSlot) * kGolden) ^ (n * kGolden));
  return static_cast<float>(h & 0xFFFFu) / 32767.5f - 1.f;
}

float LFOWaveformDisplay::ShapeValue(int shape, float p) const {
  switch (shape) {
    case kLFOSine: return std::sin((p + p) * 3.1415927f);
    case kLFOTriangle: return p < 0.5f ? 4.f * p - 1.f : 3.f - 4.f * p;
    case kLFOSaw: return 2.f * p - 1.f;
    case kLFOSquare: return p < 0.5f ? 1.f : -1.f;
    case kLFORandom: {
      const auto k = static_cast<unsigned>(static_cast<int32_t>(8.f * p));
      const float f = 8.f * p - static_cast<float>(k);
      return RandomStep(k) + (RandomStep(k + 1u) - RandomStep(k)) * f;
    }
    case kLFOSampleHold: return RandomStep(std::min(static_cast<unsigned>(static_cast<int32_t>(8.f * p)), 7u));
    default: return 0.f;
  }
}

LFOWaveformDisplay::Frame LFOWaveformDisplay::Read() const {
  Frame f;
  f.shape = static_cast<int>(std::round(PreviewParamValue(*this, mShapeParam, 0.0)));
  f.depth = static_cast<float>(PreviewParamValue(*this, mDepthParam, 1.0));
  f.amount = static_cast<float>(PreviewParamValue(*this, mAmountParam, 0.0));
  f.curve = static_cast<int>(std::round(PreviewParamValue(*this, mCurveParam, 0.0)));
  f.bounds = GetRECT();
  f.phase = Phase();
  return f;
}

LFOWaveformDisplay::Inner LFOWaveformDisplay::InnerOf(const kit::IRECT& r) {
  const float x0 = r.L + 6.f, x1 = r.R - 6.f, y0 = r.T + 6.f, y1 = r.B - 6.f;
  return {x0, x1, y0, y1, x1 - x0, 0.5f * (y0 + y1), 0.5f * (y1 - y0)};
}

kit::IRECT LFOWaveformDisplay::MarkerStrip(float p) const {
  const kit::IRECT& r = GetRECT();
  const Inner in = InnerOf(r);
  const float xp = in.x0 + p * in.w;
  return {xp - kMarkerReach, r.T, xp + kMarkerReach, r.B};
}

kit::IRECT LFOWaveformDisplay::GetDirtyRECT() {
  mNext = Read();
  mStrip = {};
  const kit::IRECT& r = GetRECT();
  // A redraw asked for (shown, moved), a changed curve or a picture still to keep redraws
  // everything.
  if (IControl::IsDirty() || !mShown || !mNext->SameCurve(*mShown) || (!mKeptFrame && mCanKeep)) return r;
  const kit::IRECT before = MarkerStrip(mShown->phase);
  const kit::IRECT now = MarkerStrip(mNext->phase);
  const kit::IRECT both(std::max(r.L, std::floor(std::min(before.L, now.L))), r.T,
                        std::min(r.R, std::ceil(std::max(before.R, now.R))), r.B);
  if (!(both.W() > 0.f)) return r;  // a phase that is no number
  // Without a kept picture the strip draws the frame, and cairo draws a rounded corner
  // differently when the clip's edge passes through it: a strip that reaches into a corner then
  // redraws the whole display, so the picture stays exactly that of a full drawing.
  if (!mKeptFrame && !(both.L >= r.L + kCornerReach && both.R <= r.R - kCornerReach)) return r;
  mStrip = both;
  return both;
}

bool LFOWaveformDisplay::IsOpaqueIn(const kit::IRECT& area) {
  const kit::IRECT& r = GetRECT();
  return kit::IRECT(r.L + kCornerRadius, r.T, r.R - kCornerRadius, r.B).Contains(area);
}

void LFOWaveformDisplay::Draw(kit::IGraphics& g) {
  Frame f = mNext ? *mNext : Read();
  f.bounds = GetRECT();
  mNext.reset();
  const kit::IRECT strip = std::exchange(mStrip, kit::IRECT());
  mShown = f;
  const kit::IRECT& r = f.bounds;
  const kit::IRECT clip = g.GetClipBounds();
  // Only the strip this display asked for is being drawn, and the curve is the one kept: put
  // the kept picture back there and draw the marker on it.
  const bool onlyStrip = !strip.Empty() && clip.L >= strip.L && clip.R <= strip.R;
  if (onlyStrip && mKeptFrame && mKeptFrame->SameCurve(f) && g.PastePixels(r, mKept)) {
    DrawMarker(g, f);
    return;
  }
  DrawCurve(g, f);
  if (clip.Contains(r)) {
    mCanKeep = g.CopyPixels(r, mKept);
    mKeptFrame.reset();
    if (mCanKeep) mKeptFrame = f;
  } else if (!onlyStrip) {
    mKeptFrame.reset();  // part of the display was redrawn for another control: keep nothing old
  }
  DrawMarker(g, f);
}

void LFOWaveformDisplay::DrawCurve(kit::IGraphics& g, const Frame& f) const {
  const kit::IRECT& r = f.bounds;
  const auto [x0, x1, y0, y1, w, cy, h] = InnerOf(r);

  // body, frame and centre line
  g.FillRoundRect(kEditorColors.trackFill, r, kCornerRadius);
  g.DrawRoundRect(kFrame, r, kCornerRadius, 0.8f);
  g.DrawLine(kCentreLine, x0, cy, x1, cy, 0.5f);

  // range the modulation can reach
  const float e = std::fabs(f.amount) * (f.depth * h);
  if (e > 1.f) {
    g.DrawDottedLine(kRangeLine, x0, cy - e, x1, cy - e, 0.75f, 3.f);
    g.DrawDottedLine(kRangeLine, x0, cy + e, x1, cy + e, 0.75f, 3.f);
  }

  // one cycle: fill under the curve, then the curve
  std::array<float, kPreviewSegments + 1> xs{}, ys{};
  for (int i = 0; i <= kPreviewSegments; ++i) {
    const float t = static_cast<float>(i) * 0.0078125f;
    xs[static_cast<size_t>(i)] = t * w + x0;
    ys[static_cast<size_t>(i)] = cy - ApplyModCurve(f.depth * ShapeValue(f.shape, t), f.curve, mSlot) * f.amount * h;
  }
  // Each set of lines is one path stroked once: the same lines at a fraction of the cost of a
  // stroke per line.
  g.PathClear();
  for (size_t i = 0; i < xs.size(); ++i) {
    g.PathMoveTo(xs[i], cy);
    g.PathLineTo(xs[i], ys[i]);
  }
  g.PathStroke(kFill, 1.f);
  g.PathClear();
  g.PathMoveTo(xs[0], ys[0]);
  for (size_t i = 1; i < xs.size(); ++i) g.PathLineTo(xs[i], ys[i]);
  g.PathStroke(kEditorColors.sourceLFO, 1.5f);
}

void LFOWaveformDisplay::DrawMarker(kit::IGraphics& g, const Frame& f) const {
  const auto [x0, x1, y0, y1, w, cy, h] = InnerOf(f.bounds);
  const float xp = x0 + f.phase * w;
  g.DrawDottedLine(kRangeLine, xp, y0, xp, y1, 0.75f, 2.f);
  const float yp = cy - ApplyModCurve(ShapeValue(f.shape, f.phase) * f.depth, f.curve, mSlot) * f.amount * h;
  g.FillCircle(kPhaseDot, xp, yp, 3.f);
}

} // namespace orvelle
