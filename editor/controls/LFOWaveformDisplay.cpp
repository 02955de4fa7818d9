#include "editor/controls/LFOWaveformDisplay.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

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

void LFOWaveformDisplay::Draw(kit::IGraphics& g) {
  const kit::IRECT& r = GetRECT();
  const float x0 = r.L + 6.f, x1 = r.R - 6.f, y0 = r.T + 6.f, y1 = r.B - 6.f;
  const float w = x1 - x0, cy = 0.5f * (y0 + y1), h = 0.5f * (y1 - y0);
  const int shape = static_cast<int>(std::round(PreviewParamValue(*this, mShapeParam, 0.0)));
  const auto depth = static_cast<float>(PreviewParamValue(*this, mDepthParam, 1.0));
  const auto amount = static_cast<float>(PreviewParamValue(*this, mAmountParam, 0.0));
  const int curve = static_cast<int>(std::round(PreviewParamValue(*this, mCurveParam, 0.0)));
  const float p = Phase();

  // body, frame and centre line
  g.FillRoundRect(kEditorColors.trackFill, r, 8.f);
  g.DrawRoundRect(kFrame, r, 8.f, 0.8f);
  g.DrawLine(kCentreLine, x0, cy, x1, cy, 0.5f);

  // range the modulation can reach
  const float e = std::fabs(amount) * (depth * h);
  if (e > 1.f) {
    g.DrawDottedLine(kRangeLine, x0, cy - e, x1, cy - e, 0.75f, 3.f);
    g.DrawDottedLine(kRangeLine, x0, cy + e, x1, cy + e, 0.75f, 3.f);
  }

  // one cycle: fill under the curve, then the curve
  std::array<float, kPreviewSegments + 1> xs{}, ys{};
  for (int i = 0; i <= kPreviewSegments; ++i) {
    const float t = static_cast<float>(i) * 0.0078125f;
    xs[static_cast<size_t>(i)] = t * w + x0;
    ys[static_cast<size_t>(i)] = cy - ApplyModCurve(depth * ShapeValue(shape, t), curve, mSlot) * amount * h;
  }
  // Each set of lines is one path stroked once: the same lines at a fraction of the cost of a
  // stroke per line, which matters at 60 frames per second.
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

  // live phase: marker line and dot
  const float xp = x0 + p * w;
  g.DrawDottedLine(kRangeLine, xp, y0, xp, y1, 0.75f, 2.f);
  const float yp = cy - ApplyModCurve(ShapeValue(shape, p) * depth, curve, mSlot) * amount * h;
  g.FillCircle(kPhaseDot, xp, yp, 3.f);
}

} // namespace orvelle
