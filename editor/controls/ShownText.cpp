/*
 * Turns outside text into something one line can show. ShownText first makes the bytes into valid
 * UTF-8 with no line breaks. ShortenText then cuts by code-point count, and ElideText cuts by
 * measured width. Both cuts share one prefix builder, which ends the text in an ellipsis.
 */
#include "editor/controls/ShownText.h"

#include <vector>

#include "kit/graphics/Utf8.h"

namespace orvelle {

namespace {

constexpr uint32_t kEllipsis = 0x2026;

// Breaking code points are C0 controls, DEL and the C1 range, and the Unicode line and paragraph
// separators.
bool BreaksTheLine(uint32_t cp) {
  return cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || cp == 0x2028 || cp == 0x2029;
}

// The first count code points, then the ellipsis; trailing spaces before it are dropped.
std::string PrefixWithEllipsis(const std::vector<uint32_t>& cps, size_t count) {
  while (count > 0 && cps[count - 1] == ' ') --count;
  // After the trailing spaces are dropped, the result can hold fewer than count code points.
  std::string out;
  for (size_t i = 0; i < count; ++i) kit::AppendUtf8(out, cps[i]);
  kit::AppendUtf8(out, kEllipsis);
  return out;
}

float Width(const kit::IGraphics& g, const kit::IText& style, std::string_view text) {
  kit::IRECT measured;
  return g.MeasureText(style, text, measured);
}

} // namespace

std::string ShownText(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  for (uint32_t cp : kit::DecodeUtf8(raw)) kit::AppendUtf8(out, BreaksTheLine(cp) ? ' ' : cp);
  return out;
}

std::string ShortenText(std::string_view text, size_t maxChars) {
  const std::vector<uint32_t> cps = kit::DecodeUtf8(text);
  // The limit counts code points, not bytes.
  if (cps.size() <= maxChars) return std::string(text);
  // The ellipsis takes one place; 10 code points cut to 5 gives 4 of them plus the ellipsis.
  return maxChars == 0 ? std::string() : PrefixWithEllipsis(cps, maxChars - 1);
}

std::string ElideText(const kit::IGraphics& g, const kit::IText& style, std::string_view text, float width) {
  // Text that already fits is returned as it is, with no ellipsis.
  if (Width(g, style, text) <= width) return std::string(text);
  const std::vector<uint32_t> cps = kit::DecodeUtf8(text);
  // The longest prefix that fits with its ellipsis; wider prefixes never fit, so halve.
  size_t fits = 0, tooLong = cps.size();
  // fits is a prefix count accepted as fitting, and tooLong one that does not. The loop stops when
  // they are adjacent. If even the first code point does not fit, the ellipsis alone is returned.
  while (tooLong - fits > 1) {
    const size_t mid = (fits + tooLong) / 2;
    if (Width(g, style, PrefixWithEllipsis(cps, mid)) <= width) fits = mid;
    else tooLong = mid;
  }
  return PrefixWithEllipsis(cps, fits);
}

} // namespace orvelle
