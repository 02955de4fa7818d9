#pragma once
// A section title sitting on its panel's top frame line: the line is cut behind the title, so
// the title reads as part of the frame instead of being struck through. UI thread only.
#include <string_view>

#include "kit/graphics/IGraphics.h"

namespace orvelle {

// Size 11 in the label colour, left-aligned and vertically centred.
kit::IText SectionTitleText();
// The gap cut into a frame line at lineY for a title of width titleWidth starting at x.
kit::IRECT TitleGap(float x, float lineY, float titleWidth);
// Cuts the gap for title into the line and returns the title's width.
float CutFrameBehindTitle(kit::IGraphics& g, float x, float lineY, std::string_view title);

} // namespace orvelle
