#pragma once
// The editor's palette: every colour the frame, the views and the controls draw with.
#include "kit/graphics/IGraphicsStructs.h"

namespace orvelle {

struct EditorColors {
  using C = kit::IColor;
  // Frame and text
  C background{255, 30, 30, 42};
  C accent{255, 212, 200, 168};
  C mutedAccent{255, 192, 182, 152};
  C brightText{255, 232, 230, 224};
  C labelText{255, 160, 158, 152};
  C dimText{255, 112, 110, 106};
  C inactive{255, 100, 98, 94};
  // Panels and modulation cards
  C headerBand{255, 26, 26, 38};  // also the modulation sub-card
  C sectionFrame{120, 140, 134, 118};
  C sectionFill{255, 28, 28, 42};
  C modTitleMarker{204, 212, 200, 168};
  C slotCard{255, 36, 36, 52};
  C modArc{102, 149, 73, 15};
  C valuePill{255, 16, 16, 24};
  // Modulation source colours
  C sourceLFO{255, 120, 170, 200};
  C sourceEnvelope{255, 200, 150, 80};
  C sourceMacro{255, 160, 120, 180};
  C sourceVelocity{255, 180, 200, 120};
  C sourcePressure{255, 200, 120, 130};
  // Selectors, toggles and switches
  C selectorAmber{255, 220, 140, 60};
  C selectorHover{255, 38, 38, 52};
  C trackFill{255, 40, 40, 54};
  C lampRim{255, 50, 48, 58};
  C frameLine{255, 60, 58, 66};
  C selectedFill{255, 52, 52, 68};
  // OLED display
  C oledFill{255, 12, 12, 18};
  C oledFrame{100, 60, 58, 54};
  C oledText{255, 232, 226, 210};
  C oledChevron{255, 170, 162, 140};
  // Preset strip
  C presetPill{255, 36, 36, 50};
  C presetPillFrame{120, 90, 88, 84};
  C presetArrow{255, 32, 32, 44};
  C presetArrowLit{255, 44, 44, 58};
  // Voice selector
  C voiceWell{255, 28, 28, 36};
  C voiceLampLit{255, 232, 180, 80};
  C voiceLampOff{255, 70, 68, 64};
  C voiceGlow{255, 255, 180, 50};
  C voiceButton{255, 24, 24, 34};
  C voiceButtonFrame{120, 50, 48, 44};
};

inline constexpr EditorColors kEditorColors{};

} // namespace orvelle
