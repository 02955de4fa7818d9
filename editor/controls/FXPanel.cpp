/*
 * Draws the FX view's static background: a window-coloured fill with two rounded, framed sections
 * stacked in the upper and lower halves. Draw computes both section rectangles from the current
 * bounds and hands each to DrawSection with its title, so moving or resizing the control moves the
 * sections with it.
 */
#include "editor/controls/FXPanel.h"

#include "editor/EditorColors.h"
#include "editor/controls/SectionTitle.h"
#include "kit/graphics/IGraphics.h"

namespace orvelle {

namespace {
constexpr float kSectionRadius = 8.f;
constexpr float kTitleInset = 14.f;  // from the section's left edge to its title
}

kit::IRECT FXPanel::DelaySectionRect() const {
  const kit::IRECT& r = GetRECT();
  // Inset 14 at the sides and 6 at the top, ending 4 above the middle; with the reverb section
  // starting 4 below it, the two sections keep an 8-pixel gap.
  return {r.L + 14.f, r.T + 6.f, r.R - 14.f, r.MH() - 4.f};
}

kit::IRECT FXPanel::ReverbSectionRect() const {
  const kit::IRECT& r = GetRECT();
  return {r.L + 14.f, r.MH() + 4.f, r.R - 14.f, r.B - 14.f};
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
  const float x = s.L + kTitleInset;
  // The title box is tw + 8 wide and spans 7 above and below the frame's top edge, so the title
  // sits centred on that line.
  const float tw = CutFrameBehindTitle(g, x, s.T, title);
  g.DrawText(SectionTitleText(), title, kit::IRECT(x, s.T - 7.f, x + tw + 8.f, s.T + 7.f));
}

} // namespace orvelle
