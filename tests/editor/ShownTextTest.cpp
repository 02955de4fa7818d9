// Names from outside the program made fit to show: valid UTF-8 on one line, shortened with an
// ellipsis to a character count or to a width in the editor's font.
#include <gtest/gtest.h>

#include <string>

#include "editor/controls/ShownText.h"
#include "tests/editor/ControlFixture.h"

namespace orvelle::test {
namespace {

TEST(ShownText, InvalidBytesAreReplacedAndLineBreakersBecomeSpaces) {
  struct Row {
    const char* label;
    std::string raw;
    std::string shown;
  };
  const Row rows[] = {
      {"plain", "Warm Pad", "Warm Pad"},
      {"valid UTF-8 kept", "Caf\xC3\xA9 \xE2\x86\x92 \xF0\x9F\x8E\xB9", "Caf\xC3\xA9 \xE2\x86\x92 \xF0\x9F\x8E\xB9"},
      {"a Latin-1 byte", "Caf\xE9", "Caf\uFFFD"},
      {"a cut sequence", "ab\xE2\x86", "ab\uFFFD\uFFFD"},
      {"an overlong slash", "a\xC0\xAF" "b", "a\uFFFD\uFFFD" "b"},
      {"a surrogate", "\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},
      {"line feed, tab, return", "Two\nLines\tand\rmore", "Two Lines and more"},
      {"delete and a C1 control", "a\x7F" "b\xC2\x85" "c", "a b c"},
      {"line and paragraph separators", "a\xE2\x80\xA8" "b\xE2\x80\xA9" "c", "a b c"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(ShownText(row.raw), row.shown);
  }
}

TEST(ShownText, ShortenedToACharacterCountWithAnEllipsis) {
  struct Row {
    std::string text;
    size_t maxChars;
    std::string shortened;
  };
  const Row rows[] = {
      {"Short", 48, "Short"},
      {"abcdef", 6, "abcdef"},
      {"abcdefg", 6, "abcde\u2026"},
      {"abcd efg", 6, "abcd\u2026"},  // no space before the ellipsis
      {"\u00e9\u00e9\u00e9\u00e9", 3, "\u00e9\u00e9\u2026"},  // characters, not bytes
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(ShortenText(row.text, row.maxChars), row.shortened);
  }
}

TEST_F(ControlFixture, ElidedToTheWidthItMayTake) {
  const kit::IText style(11.f, kit::IColor(), kFontMono);
  auto width = [&](const std::string& s) {
    kit::IRECT measured;
    return g.MeasureText(style, s, measured);
  };
  const std::string name(240, 'x');
  const float room = 240.f;  // the strip's name area
  const std::string elided = ElideText(g, style, name, room);
  EXPECT_LE(width(elided), room);
  EXPECT_EQ(elided.substr(elided.size() - 3), "\u2026");
  const std::string oneMore = elided.substr(0, elided.size() - 3) + "x\u2026";
  EXPECT_GT(width(oneMore), room) << "the longest prefix that fits";
  EXPECT_EQ(ElideText(g, style, "Warm Pad", room), "Warm Pad");
}

} // namespace
} // namespace orvelle::test
