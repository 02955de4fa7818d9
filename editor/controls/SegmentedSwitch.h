#pragma once
// A row of N labelled segments for an N-valued parameter: a press writes the segment under it,
// the selected segment is filled and its label bright; a double click restores the default.
// Drawn dimmed while disabled.
#include <vector>

#include "kit/graphics/IControl.h"

namespace orvelle {

class SegmentedSwitch : public kit::IControl {
public:
  // The label texts are not copied: they must outlive the control.
  SegmentedSwitch(const kit::IRECT& bounds, int paramIdx, std::vector<const char*> labels)
      : IControl(bounds, paramIdx), mLabels(std::move(labels)) {}

  void Draw(kit::IGraphics& g) override;
  void OnMouseDown(float x, float y, const kit::IMouseMod& mod) override;
  void OnMouseDblClick(float, float, const kit::IMouseMod&) override { SetValueToDefault(); }

  // The segment drawn as selected: the normalised value over the segments, rounded, clamped.
  int SelectedSegment() const;

private:
  int NSegments() const { return static_cast<int>(mLabels.size()); }

  std::vector<const char*> mLabels;
};

} // namespace orvelle
