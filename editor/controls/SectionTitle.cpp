/*
 * Measures a section title in the shared title style and fills a background-coloured rectangle
 * over the frame line behind it. The title has to be drawn after this fill, or the fill covers it.
 */
#include "editor/controls/SectionTitle.h"

#include "editor/EditorColors.h"
#include "editor/EditorTypes.h"

namespace orvelle {

kit::IText SectionTitleText() {
  return kit::IText(11.f, kEditorColors.labelText, kFontMono, kit::EAlign::kNear, kit::EVAlign::kMiddle);
}

kit::IRECT TitleGap(float x, float lineY, float titleWidth) {
  // The gap is 2 high around the line and runs from 4 before x to 8 past the title's end; x 20 and
  // width 50 give L 16 to R 78.
  return {x - 4.f, lineY - 1.f, x + titleWidth + 8.f, lineY + 1.f};
}

float CutFrameBehindTitle(kit::IGraphics& g, float x, float lineY, std::string_view title) {
  kit::IRECT measured(x, lineY, x, lineY);
  const float width = g.MeasureText(SectionTitleText(), title, measured);
  g.FillRect(kEditorColors.background, TitleGap(x, lineY, width));
  return width;
}

} // namespace orvelle
