#include "editor/controls/FXPanel.h"

#include "editor/EditorColors.h"
#include "editor/EditorTypes.h"
#include "kit/graphics/IGraphics.h"

namespace orvelle {

namespace {
constexpr float kTitleSize = 11.f;
constexpr float kSectionRadius = 8.f;
}

kit::IRECT FXPanel::DelaySectionRect() const {
  const kit::IRECT& r = GetRECT();
  return {r.L + 14.f, r.T + 6.f, r.R - 14.f, r.MH() - 4.f};
}

kit::IRECT FXPanel::ReverbSectionRect() const {
  const kit::IRECT& r = GetRECT();
  return {r.L + 14.f, r.MH() + 4.f, r.R - 14.f, r.B - 14.f};
}

kit::IRECT FXPanel::TitleGap(const kit::IRECT& s, float titleWidth) {
  const float x = s.L + 14.f;
  return {x - 4.f, s.T - 1.f, x + titleWidth + 8.f, s.T + 1.f};
}

void FXPanel::Draw(kit::IGraphics& g) {
  g.FillRect(kEditorColors.background, GetRECT());
  DrawSection(g, DelaySectionRect(), kSectionRadius, "DELAY");
  DrawSection(g, ReverbSectionRect(), kSectionRadius, "REVERB");
}

void FXPanel::DrawSection(kit::IGraphics& g, const kit::IRECT& s, float radius, std::string_view title) const {
  g.FillRoundRect(kEditorColors.sectionFill, s, radius);
  g.DrawRoundRect(kEditorColors.sectionFrame, s, radius, 1.f);
  if (title.empty()) return;
  const kit::IText text(kTitleSize, kEditorColors.labelText, kFontMono, kit::EAlign::kNear, kit::EVAlign::kMiddle);
  kit::IRECT measured = s;
  const float tw = g.MeasureText(text, title, measured);
  const float x = s.L + 14.f;
  // The gap in the frame line lets the title sit on the section's top edge.
  g.FillRect(kEditorColors.background, TitleGap(s, tw));
  g.DrawText(text, title, kit::IRECT(x, s.T - 7.f, x + tw + 8.f, s.T + 7.f));
}

} // namespace orvelle
