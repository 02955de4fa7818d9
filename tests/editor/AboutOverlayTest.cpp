// The about overlay in the full editor, driven through the editor's event dispatch: the gear
// opens it on the About page and is lit while it is open, the tabs switch pages, it closes on a
// click outside its card, on the close box or on Escape, its links ask the editor to open their
// addresses, and the credits stop after 16 lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/EditorFrame.h"
#include "editor/ProductInfo.h"
#include "editor/controls/GearButton.h"
#include "editor/controls/OrvelleAboutDialog.h"
#include "resources/EmbeddedFonts.h"
#include "tests/editor/EditorFixture.h"

namespace orvelle::test {
namespace {

using kit::IColor;
using kit::IRECT;

constexpr IColor kCardFill{255, 26, 26, 46};
constexpr IColor kTabLitFill{255, 42, 42, 66};
constexpr IColor kTabUnderline{255, 68, 102, 170};
constexpr IColor kCreditsText{255, 204, 204, 238};
// Points in the 900 × 640 editor: the card spans (220, 130) to (680, 510).
constexpr float kGearX = 870.f, kGearY = 20.f;
constexpr float kEmptyCardX = 600.f, kEmptyCardY = 480.f;
constexpr float kAboutTabX = 300.f, kOpenSourceTabX = 591.f, kTabY = 198.f;

struct AboutOverlayTest : EditorFixture {
  std::vector<std::string> opened;

  void SetUp() override {
    EditorFixture::SetUp();
    g->SetOpenURLFunc([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
  }
  OrvelleAboutDialog& Overlay() { return *plugin.mAboutDialog; }
  GearButton& Gear() { return dynamic_cast<GearButton&>(*g->GetControl(4)); }
  bool Open() const { return !plugin.mAboutDialog->IsHidden(); }
  void OpenWithGear() {
    Click(kGearX, kGearY);
    g->DrawIfDirty();
  }
};

TEST_F(AboutOverlayTest, DrawnGeometryMatchesTheCard) {
  OpenWithGear();
  EXPECT_EQ(Overlay().CardRect(), IRECT(220, 130, 680, 510));
  EXPECT_EQ(Overlay().CloseRect(), IRECT(640, 148, 662, 170));
  EXPECT_EQ(Overlay().TabRect(OrvelleAboutDialog::kPageAbout).T, 184.f);
  EXPECT_EQ(Overlay().TabRect(OrvelleAboutDialog::kPageAbout).B, 212.f);
  // Name 32, version 22, tagline 22 and a 12-pixel gap below the page top at 226.
  EXPECT_EQ(Overlay().WebsiteRect(), IRECT(238, 314, 662, 336));
  EXPECT_EQ(Overlay().SupportRect(), IRECT(238, 336, 662, 358));
  EXPECT_EQ(Pixel(static_cast<int>(kEmptyCardX), static_cast<int>(kEmptyCardY)), kCardFill);
}

TEST_F(AboutOverlayTest, GearOpensOnTheAboutPageAndIsLitWhileOpen) {
  EXPECT_FALSE(Open());
  EXPECT_FALSE(Gear().IsLit());
  OpenWithGear();
  EXPECT_TRUE(Open());
  EXPECT_EQ(Overlay().GetPage(), OrvelleAboutDialog::kPageAbout);
  EXPECT_TRUE(Gear().IsLit());

  Click(kOpenSourceTabX, kTabY);
  EXPECT_EQ(Overlay().GetPage(), OrvelleAboutDialog::kPageOpenSource);
  Click(100, 100);
  EXPECT_FALSE(Open());
  EXPECT_FALSE(Gear().IsLit());
  OpenWithGear();
  EXPECT_EQ(Overlay().GetPage(), OrvelleAboutDialog::kPageAbout) << "every opening starts on About";
}

TEST_F(AboutOverlayTest, TabsSwitchPagesAndOnlyTheAboutPageHasLinks) {
  OpenWithGear();
  Click(kOpenSourceTabX, kTabY);
  g->DrawIfDirty();
  EXPECT_EQ(Overlay().GetPage(), OrvelleAboutDialog::kPageOpenSource);
  EXPECT_EQ(Pixel(530, 190), kTabLitFill);
  EXPECT_EQ(Pixel(591, 211), kTabUnderline);
  EXPECT_EQ(Pixel(250, 190), kCardFill) << "the About tab is unlit";
  Click(300, 325);  // where the web-site line was
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(Open());

  Click(kAboutTabX, kTabY);
  g->DrawIfDirty();
  EXPECT_EQ(Overlay().GetPage(), OrvelleAboutDialog::kPageAbout);
  EXPECT_EQ(Pixel(250, 190), kTabLitFill);
  Click(300, 325);
  Click(300, 347);
  EXPECT_EQ(opened, (std::vector<std::string>{kProductInfo.website, std::string("mailto:") + kProductInfo.support}));
}

TEST_F(AboutOverlayTest, ClosesOnOutsideClickCloseBoxAndEscapeOnly) {
  struct Row {
    const char* label;
    float x, y;  // a click, or Escape when x < 0
    bool staysOpen;
  };
  const Row rows[] = {
      {"dark area", 100, 100, false},
      {"dark area over the keyboard", 450, 600, false},
      {"close box", 651, 159, false},
      {"escape", -1, -1, false},
      {"empty part of the card", kEmptyCardX, kEmptyCardY, true},
      {"title", 260, 160, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    OpenWithGear();
    if (row.x < 0) {
      EXPECT_TRUE(g->OnKeyDown(0, 0, kit::IKeyPress{kit::kVK_ESCAPE}));
    } else {
      Click(row.x, row.y);
    }
    EXPECT_EQ(Open(), row.staysOpen);
    EXPECT_EQ(Gear().IsLit(), row.staysOpen);
    Overlay().Close();
  }
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(plugin.mCurrentView, kViewMain) << "no click reached the controls below";
}

TEST_F(AboutOverlayTest, OtherKeysPassThroughWhileOpen) {
  OpenWithGear();
  EXPECT_TRUE(g->OnKeyDown(0, 0, kit::IKeyPress{'A'})) << "the computer keyboard still plays";
  EXPECT_TRUE(Open());
}

TEST_F(AboutOverlayTest, ACardNotYetDrawnClosesOnAnyClick) {
  OrvelleAboutDialog fresh(g->GetBounds(), kProductInfo, nullptr);
  EXPECT_TRUE(fresh.CardRect().Empty());
  Overlay().Show(OrvelleAboutDialog::kPageAbout);
  Click(450, 320);  // the centre of the card, but it was never drawn since it was shown
  EXPECT_FALSE(Open());
}

// Credits of 20 lines of full blocks (one flat fill each, line 3 empty): lines 0 to 15 are
// drawn, lines 16 and 17 (the last within the card) are not, and the empty line keeps its
// height.
TEST(AboutOverlayCredits, CreditsStopAfterSixteenLines) {
  PluginRenderer renderer;
  kit::IGraphics g(renderer.Plugin(), 900, 640);
  g.LoadFont(kFontRoboto, resources::kRobotoRegularTtf, resources::kRobotoRegularTtfSize);
  g.LoadFont(kFontMono, resources::kJetBrainsMonoRegularTtf, resources::kJetBrainsMonoRegularTtfSize);
  std::string credits;
  for (int line = 0; line < 20; ++line) credits += line == 3 ? "\n" : "\u2588\u2588\u2588\u2588\n";
  ProductInfo info = kProductInfo;
  info.credits = credits.c_str();
  int closed = 0;
  auto* overlay = new OrvelleAboutDialog(g.GetBounds(), info, [&closed] { ++closed; });
  g.AttachControl(overlay);
  overlay->Show(OrvelleAboutDialog::kPageOpenSource);
  g.DrawAll();

  auto pixel = [&g](int x, int y) { return SurfacePixel(g.GetSurface(), x, y); };
  const float pageTop = 226.f;
  for (int line = 0; line < 18; ++line) {  // the card ends inside line 18
    SCOPED_TRACE(line);
    const int y = static_cast<int>(pageTop + OrvelleAboutDialog::kCreditsLineHeight * static_cast<float>(line) + 8.f);
    const bool drawn = line < 16 && line != 3;
    EXPECT_EQ(pixel(248, y), drawn ? kCreditsText : kCardFill);
  }
  EXPECT_TRUE(overlay->WebsiteRect().Empty());

  g.OnKeyDown(0, 0, kit::IKeyPress{kit::kVK_ESCAPE});
  EXPECT_EQ(closed, 1) << "closing runs the on-close function";
}

} // namespace
} // namespace orvelle::test
