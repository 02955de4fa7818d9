/*
 * Draws the editor background from the control's current bounds: a window fill, a 40 px header
 * band with a one-pixel dark line along its base, and, only in the MAIN view, six framed rounded
 * panels. MainPanelRects recomputes the panel layout from the bounds and the bottom inset at every
 * call and caches nothing, so the panels follow any change of bounds.
 */
#include "editor/controls/PanelSegments.h"

#include "editor/EditorColors.h"
#include "editor/EditorTypes.h"
#include "editor/controls/SectionTitle.h"
#include "kit/graphics/IGraphics.h"

namespace orvelle {

// Three columns share the inner width: columns 1 and 3 take 0.32 w each and column 2 takes 0.36 w.
// The 20 px kept out of w are the two 10 px gaps, so column 3 ends exactly 14 px from the right
// edge. Example: with bounds 0..1000, w = 952 and the columns run 14..318.64, 328.64..671.36 and
// 681.36..986.
std::array<kit::IRECT, 6> PanelSegments::MainPanelRects() const {
  const kit::IRECT& r = GetRECT();
  const float x0 = r.L + 14.f;
  const float w = (r.R - 14.f) - x0 - 20.f;
  const float c1 = 0.32f * w;
  const float c2 = 0.36f * w;
  // The panels start 34 px below the 40 px header band. Each column splits at 55% of its height,
  // and the lower panel begins 8 px under the split.
  const float y0 = r.T + 40.f + 8.f + 22.f + 4.f;
  const float y1 = r.B - mBottomInset - 8.f;
  const float ys = y0 + 0.55f * (y1 - y0);
  const float col2 = x0 + c1 + 10.f;
  const float col3 = col2 + c2 + 10.f;
  const float lefts[3] = {x0, col2, col3};
  const float rights[3] = {x0 + c1, col2 + c2, col3 + c1};
  std::array<kit::IRECT, 6> rects;
  for (size_t c = 0; c < 3; ++c) {
    rects[2 * c] = kit::IRECT(lefts[c], y0, rights[c], ys);
    rects[2 * c + 1] = kit::IRECT(lefts[c], ys + 8.f, rights[c], y1);
  }
  return rects;
}

void PanelSegments::DrawSegment(kit::IGraphics& g, const kit::IRECT& r, std::string_view title) const {
  g.FillRoundRect(kEditorColors.sectionFill, r, 8.f);
  g.DrawRoundRect(kEditorColors.sectionFrame, r, 8.f, 1.f);
  if (!title.empty()) CutFrameBehindTitle(g, r.L + kMainTitleInset, r.T, title);
}

void PanelSegments::Draw(kit::IGraphics& g) {
  const kit::IRECT& r = GetRECT();
  g.FillRect(kEditorColors.background, r);
  g.FillRect(kEditorColors.headerBand, kit::IRECT(r.L, r.T, r.R, r.T + 40.f));
  g.FillRect(kit::IColor(30, 0, 0, 0), kit::IRECT(r.L, r.T + 39.f, r.R, r.T + 40.f));
  // The other views get only the fill and the header band.
  if (mSegmentMode != kViewMain) return;
  const std::array<kit::IRECT, 6> panels = MainPanelRects();
  for (size_t i = 0; i < panels.size(); ++i) DrawSegment(g, panels[i], kMainTitles[i]);
}

} // namespace orvelle
