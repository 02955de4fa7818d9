#pragma once
// Text that fits its box: a label wider than its control shrinks rather than losing its ends.
// UI thread only.
#include <string_view>

#include "kit/graphics/IGraphics.h"

namespace orvelle {

// style with its size reduced, no lower than minSize, so that str is at most width wide.
kit::IText FitText(const kit::IGraphics& g, kit::IText style, std::string_view str, float width, float minSize);

} // namespace orvelle
