// Text from the two embedded fonts: measuring, placement, and the per-glyph fallback.
#include <gtest/gtest.h>

#include "kit/graphics/FontStore.h"
#include "resources/EmbeddedFonts.h"
#include "tests/kit/GraphicsTestSupport.h"

namespace orvelle::test {
namespace {

using kit::IColor;
using kit::IRECT;
using kit::IText;

// White ink on black paper lets InkBox find glyphs by their red channel alone; fields are in (A,
// R, G, B) order, as PixelAt returns them.
constexpr IColor kInk{255, 255, 255, 255};
constexpr IColor kPaper{255, 0, 0, 0};

// Paints its rectangle with paper before drawing the string, so the only bright pixels on the
// surface belong to the glyphs.
class TextControl : public kit::IControl {
public:
  TextControl(const IRECT& r, IText text, std::string str) : IControl(r), mText(std::move(text)), mStr(std::move(str)) {}
  void Draw(kit::IGraphics& g) override {
    g.FillRect(kPaper, GetRECT());
    g.DrawText(mText, mStr, GetRECT());
  }

private:
  IText mText;
  std::string mStr;
};

struct TextFixture : ::testing::Test {
  // A copy of the shaped text, which the store keeps valid only until its next call.
  static bool Shape(const char* font, float size, std::string_view str, kit::ShapedText& out) {
    const kit::ShapedText* shaped = kit::FontStore::Instance().Shape(font, size, str);
    if (shaped) out = *shaped;
    return shaped != nullptr;
  }
  RecordingDelegate delegate;
  // The 300 by 60 size must match the bounds InkBox scans.
  kit::IGraphics g{delegate, 300, 60};
  void SetUp() override {
    // Both embedded fonts are registered under the names the tests pass to IText and Shape; a
    // failed load stops the test at once.
    ASSERT_TRUE(g.LoadFont("Roboto-Regular", resources::kRobotoRegularTtf, resources::kRobotoRegularTtfSize));
    ASSERT_TRUE(g.LoadFont("JetBrainsMono-Regular", resources::kJetBrainsMonoRegularTtf,
                           resources::kJetBrainsMonoRegularTtfSize));
  }
  // The bounding box of pixels brighter than half, or an empty rectangle.
  IRECT InkBox() {
    // l and t start beyond any pixel and r and b at -1, so r < 0 after the scan means nothing was
    // bright; r and b are exclusive, so one lit pixel at (5, 7) gives (5, 7, 6, 8).
    int l = 10000, t = 10000, r = -1, b = -1;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 300; ++x)
        if (PixelAt(g, x, y).R > 128) {
          l = std::min(l, x); t = std::min(t, y); r = std::max(r, x + 1); b = std::max(b, y + 1);
        }
    return r < 0 ? IRECT() : IRECT(float(l), float(t), float(r), float(b));
  }
};

TEST_F(TextFixture, ByteStringsThatAreNoFontAreRefused) {
  // Three bytes followed by zeros are not a font, and neither is a null pointer with size 0; a
  // refused load must not register its name.
  const unsigned char junk[64] = {1, 2, 3};
  EXPECT_FALSE(g.LoadFont("Junk", junk, sizeof junk));
  EXPECT_FALSE(g.LoadFont("Empty", nullptr, 0));
  EXPECT_FALSE(g.HasFont("Junk"));
  EXPECT_TRUE(g.HasFont("Roboto-Regular"));
}

TEST_F(TextFixture, DrawnInkLiesInsideTheMeasuredBoxForEveryAlignment) {
  struct Row {
    const char* label;
    const char* font;
    kit::EAlign align;
    kit::EVAlign valign;
  };
  const Row rows[] = {
      {"mono centred", "JetBrainsMono-Regular", kit::EAlign::kCenter, kit::EVAlign::kMiddle},
      {"mono left top", "JetBrainsMono-Regular", kit::EAlign::kNear, kit::EVAlign::kTop},
      {"roboto right bottom", "Roboto-Regular", kit::EAlign::kFar, kit::EVAlign::kBottom},
  };
  const IRECT area(20, 5, 280, 55);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // Each row starts from an empty control list, so the previous row's text cannot add ink to
    // this row's box.
    g.RemoveAllControls();
    const IText text(20.f, kInk, row.font, row.align, row.valign);
    g.AttachPanelBackground(kPaper);
    g.AttachControl(new TextControl(area, text, "MODULATION"));
    g.DrawAll();
    // MeasureText returns the width and narrows the rectangle it is given to the text's box, whose
    // width the first check compares with the returned value.
    IRECT measured = area;
    const float width = g.MeasureText(text, "MODULATION", measured);
    const IRECT ink = InkBox();
    ASSERT_FALSE(ink.Empty());
    EXPECT_NEAR(measured.W(), width, 1e-3f);
    // One pixel of slack on each side allows for antialiased edges that spill past the measured
    // box.
    EXPECT_GE(ink.L, measured.L - 1.f);
    EXPECT_LE(ink.R, measured.R + 1.f);
    EXPECT_GE(ink.T, measured.T - 1.f);
    EXPECT_LE(ink.B, measured.B + 1.f);
    EXPECT_GT(ink.W(), 0.8f * width) << "the text is really there";
  }
}

TEST_F(TextFixture, MonospaceAdvancesAreEqualAndScaleWithSize) {
  IRECT r;
  const IText mono(10.f, kInk, "JetBrainsMono-Regular");
  // In a monospaced font every glyph advances equally, so ten narrow glyphs measure ten times one
  // wide one; doubling the size doubles the advance, and an empty string measures 0.
  const float one = g.MeasureText(mono, "W", r);
  EXPECT_GT(one, 0.f);
  EXPECT_NEAR(g.MeasureText(mono, "i.i.i.i.i.", r), 10.f * one, 1e-3f);
  const IText big(20.f, kInk, "JetBrainsMono-Regular");
  EXPECT_NEAR(g.MeasureText(big, "W", r), 2.f * one, 1e-3f);
  EXPECT_FLOAT_EQ(g.MeasureText(mono, "", r), 0.f);
}

TEST_F(TextFixture, GlyphsMissingFromOneFontComeFromTheOther) {
  kit::ShapedText arrow, mono;
  // The three bytes between a and b encode one character that Roboto lacks, so shaping splits the
  // text into three runs and the middle run takes the JetBrains Mono face.
  ASSERT_TRUE(Shape("Roboto-Regular", 16.f, "a\xE2\x86\x92" "b", arrow));
  ASSERT_TRUE(Shape("JetBrainsMono-Regular", 16.f, "x", mono));
  ASSERT_EQ(arrow.runs.size(), 3u) << "Roboto, the fallback for the arrow, Roboto again";
  EXPECT_EQ(arrow.runs[1].face, mono.runs[0].face);
  EXPECT_NE(arrow.runs[0].face, mono.runs[0].face);
  EXPECT_NE(arrow.runs[1].glyphs[0].index, 0u) << "a real glyph, not the missing-glyph box";
  // Runs are laid out one after another, so the third run's first glyph starts right of the middle
  // run's.
  EXPECT_GT(arrow.runs[2].glyphs[0].x, arrow.runs[1].glyphs[0].x);
}

TEST_F(TextFixture, UnknownFontsAndBrokenUtf8StillUseTheEmbeddedFonts) {
  kit::ShapedText unknown, roboto, broken;
  // A name that was never loaded falls back to Roboto, giving the same face and the same width as
  // asking for Roboto directly.
  ASSERT_TRUE(Shape("Some System Font", 12.f, "Orvelle", unknown));
  ASSERT_TRUE(Shape("Roboto-Regular", 12.f, "Orvelle", roboto));
  EXPECT_EQ(unknown.runs[0].face, roboto.runs[0].face);
  EXPECT_DOUBLE_EQ(unknown.width, roboto.width);
  // Truncated and stray continuation bytes become replacement characters, one per byte.
  ASSERT_TRUE(Shape("JetBrainsMono-Regular", 12.f, "a\xE2\x86" "z\x80", broken));
  size_t glyphs = 0;
  for (const auto& run : broken.runs) glyphs += run.glyphs.size();
  // "a", two truncated bytes, "z" and one stray byte give 1 + 2 + 1 + 1 = 5 glyphs across all
  // runs.
  EXPECT_EQ(glyphs, 5u);
}

} // namespace
} // namespace orvelle::test
