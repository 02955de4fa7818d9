#pragma once
// Texts that come from outside the program (file and folder names) made fit to show: always
// valid UTF-8 on one line, and shortened with an ellipsis where room is short. UI thread only.
#include <cstddef>
#include <string>
#include <string_view>

#include "kit/graphics/IGraphics.h"

namespace orvelle {

// raw as valid UTF-8: each byte of a malformed sequence becomes U+FFFD, and control characters
// and line or paragraph separators become spaces.
std::string ShownText(std::string_view raw);
// The first maxChars characters of text, the last of them an ellipsis when text is longer.
std::string ShortenText(std::string_view text, size_t maxChars);
// text, or as many of its first characters as fit width followed by an ellipsis, in style.
std::string ElideText(const kit::IGraphics& g, const kit::IText& style, std::string_view text, float width);

} // namespace orvelle
