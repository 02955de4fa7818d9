/*
 * Shrinks a text style in proportion to how far its string overflows.
 */
#include "editor/controls/FitText.h"

#include <algorithm>

namespace orvelle {

kit::IText FitText(const kit::IGraphics& g, kit::IText style, std::string_view str, float width, float minSize) {
  kit::IRECT measured;
  const float textWidth = g.MeasureText(style, str, measured);
  // A style of size 14 whose text measures 120 into a width of 90 becomes 10.5; a width of 0 or
  // less leaves it unchanged.
  if (textWidth > width && width > 0.f) style.mSize = std::max(minSize, style.mSize * width / textWidth);
  return style;
}

} // namespace orvelle
