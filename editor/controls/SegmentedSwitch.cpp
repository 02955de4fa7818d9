/*
 * A switch whose segment count is its label count. A press maps x to a segment and writes that
 * segment's share of the normalised range. Drawing reads the value back through SelectedSegment,
 * so the fill follows any later change to the parameter.
 */
#include "editor/controls/SegmentedSwitch.h"

#include <algorithm>
#include <cmath>

#include "editor/EditorColors.h"
#include "editor/EditorTypes.h"
#include "editor/controls/DisabledLayer.h"

namespace orvelle {

namespace {
constexpr float kLabelSize = 11.f;
}

int SegmentedSwitch::SelectedSegment() const {
  const int n = NSegments();
  // With 3 segments, value 0.5 gives round(1.0) = 1, the middle one.
  const double sel = std::round(GetValue() * (n - 1));
  // max(n - 1, 0) keeps the clamp's upper bound from falling below 0 when there are no labels.
  return std::clamp(static_cast<int>(sel), 0, std::max(n - 1, 0));
}

void SegmentedSwitch::OnMouseDown(float x, float, const kit::IMouseMod&) {
  const int n = NSegments();
  // With fewer than two segments, the value computed below would divide by zero.
  if (n < 2) return;
  const kit::IRECT& r = GetRECT();
  // Segment widths are equal; width 300 with 3 segments gives 100 each, so a press 250 in lands in
  // segment 2 and writes 2 / 2 = 1.
  const float i = std::trunc((x - r.L) / (r.W() / static_cast<float>(n)));
  const int segment = std::clamp(static_cast<int>(i), 0, n - 1);
  SetValue(static_cast<double>(segment) / (n - 1));
  SetDirty(true);
}

void SegmentedSwitch::Draw(kit::IGraphics& g) {
  const int n = NSegments();
  if (n == 0) return;
  DrawDimmedWhileDisabled(g, *this, [&] {
    const kit::IRECT& r = GetRECT();
    const int sel = SelectedSegment();
    const float w = r.W() / static_cast<float>(n);
    auto segmentLeft = [&](int i) { return r.L + static_cast<float>(i) * w; };
    g.FillRoundRect(kEditorColors.trackFill, r, 8.f);
    g.DrawRoundRect(kEditorColors.frameLine, r, 8.f, 1.f);
    // The selected fill spans from the selected segment's left edge to the next one, inset by 1 on
    // every side.
    g.FillRoundRect(kEditorColors.selectedFill,
                    kit::IRECT(segmentLeft(sel) + 1.f, r.T + 1.f, segmentLeft(sel + 1) - 1.f, r.B - 1.f), 7.f);
    for (int i = 1; i < n; ++i) g.DrawLine(kEditorColors.frameLine, segmentLeft(i), r.T + 4.f, segmentLeft(i), r.B - 4.f, 1.f);
    for (int i = 0; i < n; ++i) {
      const kit::IText text(kLabelSize, i == sel ? kEditorColors.brightText : kEditorColors.inactive, kFontMono);
      g.DrawText(text, mLabels[static_cast<size_t>(i)], kit::IRECT(segmentLeft(i), r.T, segmentLeft(i + 1), r.B));
    }
  });
}

} // namespace orvelle
