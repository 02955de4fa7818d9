#pragma once
// A two-label pill for a two-state parameter: a press on the left half writes 0, on the right
// half 1 (a press selects a side, it does not toggle). The selected half is filled and its label
// bright; a double click restores the default. Drawn dimmed while disabled.
#include "kit/graphics/IControl.h"

namespace orvelle {

class PillToggle : public kit::IControl {
public:
  // The labels are not copied: they must outlive the control.
  PillToggle(const kit::IRECT& bounds, int paramIdx, const char* leftLabel, const char* rightLabel)
      : IControl(bounds, paramIdx), mLeftLabel(leftLabel), mRightLabel(rightLabel) {}

  void Draw(kit::IGraphics& g) override;
  void OnMouseDown(float x, float y, const kit::IMouseMod& mod) override;
  void OnMouseDblClick(float, float, const kit::IMouseMod&) override { SetValueToDefault(); }

private:
  // The parameter exists and its plain value is above 0.5.
  bool IsOn() const;

  const char* mLeftLabel;
  const char* mRightLabel;
};

} // namespace orvelle
