#pragma once
// The full-window background: window fill, header band with its shadow line, and in the MAIN
// view the six rounded panels behind the MAIN controls, their frames cut behind the section
// titles. Takes no mouse input.
#include <array>
#include <string_view>

#include "kit/graphics/IControl.h"

namespace orvelle {

class PanelSegments : public kit::IControl {
public:
  PanelSegments(const kit::IRECT& bounds, float bottomInset) : IControl(bounds), mBottomInset(bottomInset) {
    SetIgnoreMouse(true);
  }

  void Draw(kit::IGraphics& g) override;
  // The six MAIN panels for the current bounds: column 1 upper and lower, then columns 2 and 3.
  std::array<kit::IRECT, 6> MainPanelRects() const;

  // The titles on the MAIN panels' top edges, in the order of MainPanelRects (the MAIN layout
  // writes them), and their distance from the panel's left edge.
  static constexpr std::array<std::string_view, 6> kMainTitles = {
      "INPUT & ENGINE", "PERFORMANCE & EXCITER", "SOUND CORE", "TIMBRE CONTROL", "", ""};
  static constexpr float kMainTitleInset = 18.f;

  int mSegmentMode = 0;  // an EViewTab; written by the view switch

private:
  void DrawSegment(kit::IGraphics& g, const kit::IRECT& r, std::string_view title) const;

  float mBottomInset;
};

} // namespace orvelle
