// The OLED display driven through the graphics context's dispatch: the value menu, the wheel's
// wrap-around, hovering, double clicks, a parameter with a single text, and the disabled look.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "params/ParamTypes.h"
#include "editor/EditorColors.h"
#include "editor/controls/OLEDDisplay.h"
#include "engine/EngineTypes.h"
#include "kit/plugin/EditorSeam.h"
#include "kit/plugin/IParam.h"
#include "tests/editor/ControlFixture.h"

namespace orvelle::test {
namespace {

using kit::IColor;
using kit::IRECT;

constexpr IRECT kModelRect{26, 92, 275, 134};     // labelled, as in the MAIN view
constexpr IRECT kDelayModeRect{100, 200, 200, 220};  // compact, enumerated
constexpr IRECT kMixRect{300, 200, 400, 220};        // compact, a plain number

struct OLEDRig : ControlFixture {
  OLEDDisplay* model = nullptr;
  OLEDDisplay* delayMode = nullptr;
  OLEDDisplay* mix = nullptr;

  void SetUp() override {
    ControlFixture::SetUp();
    g.AttachPanelBackground(kEditorColors.background);
    model = Attach(new OLEDDisplay(kModelRect, "MODEL:", 14.f, kModel));
    delayMode = Attach(new OLEDDisplay(kDelayModeRect, nullptr, 12.f, kDelayMode));
    mix = Attach(new OLEDDisplay(kMixRect, nullptr, 12.f, kDelayMix, "%"));
  }
};

TEST_F(OLEDRig, MenuListsEveryTextWithTheCurrentOneChecked) {
  SetParam(kModel, 3);
  menus.QueueChoice({2});
  Click(kModelRect.MW(), kModelRect.MH());
  ASSERT_EQ(menus.GetShown().size(), 1u);
  const auto& shown = menus.GetShown()[0];
  ASSERT_EQ(shown.itemTexts.size(), static_cast<size_t>(kNumSynthModels));
  for (int i = 0; i < kNumSynthModels; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(shown.itemTexts[static_cast<size_t>(i)], kModelTable[static_cast<size_t>(i)].name);
    EXPECT_EQ(shown.itemChecked[static_cast<size_t>(i)], i == 3);
  }
  EXPECT_EQ(shown.itemTexts[2], "String");
  EXPECT_EQ(Param(kModel), 2.0);
  EXPECT_NEAR(model->GetValue(), 2.0 / 11.0, 1e-12);
}

TEST_F(OLEDRig, MenuChoiceWritesTheChosenTextOnly) {
  struct Row {
    const char* label;
    std::vector<int> path;  // empty: dismissed
    double expected;
  };
  const Row rows[] = {
      {"first", {0}, 0.0},
      {"last", {3}, 3.0},
      {"dismissed", {}, 3.0},
      {"past the end", {4}, 3.0},
      {"the checked one again", {3}, 3.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    menus.QueueChoice(row.path);
    Click(kDelayModeRect.MW(), kDelayModeRect.MH());
    EXPECT_EQ(Param(kDelayMode), row.expected);
  }
  EXPECT_EQ(menus.GetShown().size(), std::size(rows));
}

TEST_F(OLEDRig, WheelWrapsInBothDirections) {
  struct Row {
    const char* label;
    double start;
    float delta;
    double expected;
  };
  const Row rows[] = {
      {"up from the last wraps to the first", 3, 1.f, 0},
      {"down from the first wraps to the last", 0, -1.f, 3},
      {"up steps once whatever the amount", 1, 5.f, 2},
      {"a zero amount steps down", 2, 0.f, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    SetParam(kDelayMode, row.start);
    g.OnMouseWheel(kDelayModeRect.MW(), kDelayModeRect.MH(), {}, row.delta);
    EXPECT_EQ(Param(kDelayMode), row.expected);
  }
}

TEST_F(OLEDRig, APlainNumberIgnoresPressWheelAndHover) {
  SetParam(kDelayMix, 40);
  Click(kMixRect.MW(), kMixRect.MH());
  g.OnMouseWheel(kMixRect.MW(), kMixRect.MH(), {}, 1.f);
  g.OnMouseOver(kMixRect.MW(), kMixRect.MH(), {});
  EXPECT_TRUE(menus.GetShown().empty());
  EXPECT_EQ(Param(kDelayMix), 40.0);
  EXPECT_FALSE(mix->mHover);
}

// A plain number goes back to its default; for an enumerated display the second press opens
// the menu again (dismissed here), so the first menu's choice stands.
TEST_F(OLEDRig, DoubleClickResetsOnlyAPlainNumber) {
  struct Row {
    const char* label;
    IRECT rect;
    int param;
    double start;
    double expected;
    size_t menusShown;
  };
  const Row rows[] = {
      {"enumerated", kDelayModeRect, kDelayMode, 0, 2, 2},
      {"plain number", kMixRect, kDelayMix, 40, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    SetParam(row.param, row.start);
    const size_t shown = menus.GetShown().size();
    menus.QueueChoice({2});  // a plain number opens no menu and leaves it queued
    const float x = row.rect.MW(), y = row.rect.MH();
    g.OnMouseDown(x, y, {});
    g.OnMouseUp(x, y, {});
    g.OnMouseDblClick(x, y, {});
    g.OnMouseUp(x, y, {});
    EXPECT_EQ(Param(row.param), row.expected);
    EXPECT_EQ(menus.GetShown().size() - shown, row.menusShown);
  }
}

// The FX view's MODE display (70 × 20, size 11): every mode name keeps size 11 and ends left of
// the chevrons, centred while that leaves them clear; only a text too wide for that room shrinks.
TEST_F(OLEDRig, AnEnumeratedValueKeepsItsSizeBesideTheChevrons) {
  const IRECT r(655.5f, 178, 725.5f, 198);
  auto* mode = Attach(new OLEDDisplay(r, nullptr, 11.f, kDelayMode));
  struct Row {
    const char* fixedText;  // empty: the parameter's text
    double value;
    float size;
    bool centred;
  };
  const Row rows[] = {
      {"", 0, 11, true},        // "Dual"
      {"", 1, 11, false},       // "PingPong"
      {"", 2, 11, true},        // "Single"
      {"", 3, 11, false},       // "Cascade"
      {"Cascade Dub", 0, 0, false},  // shrinks
  };
  for (const Row& row : rows) {
    SetParam(kDelayMode, row.value);
    mode->SetDisplayText(row.fixedText);
    const std::string text = mode->MainText();
    SCOPED_TRACE(text);
    const OLEDDisplay::TextPlacement placed = mode->PlaceMainText(g, text);
    if (row.size > 0) {
      EXPECT_FLOAT_EQ(placed.style.mSize, row.size);
    } else {
      EXPECT_LT(placed.style.mSize, 11.f);
    }
    EXPECT_LE(placed.rect.R, mode->ChevronLeft() - 1.f + 1e-3f);
    EXPECT_GE(placed.rect.L, r.L + 3.f - 1e-3f);
    EXPECT_EQ(placed.rect.MW() == r.MW(), row.centred);
  }
}

// The upper chevron's top row next to its tip column is wholly inside the triangle: a flat fill.
TEST_F(OLEDRig, HoverLightsTheChevronsOfAnEnumeratedDisplay) {
  const int x = static_cast<int>(kDelayModeRect.R - 9.f);
  const int y = static_cast<int>(kDelayModeRect.MH() - 5.f);
  g.DrawAll();
  EXPECT_EQ(Pixel(x, y), kEditorColors.oledChevron);
  g.OnMouseOver(kDelayModeRect.MW(), kDelayModeRect.MH(), {});
  EXPECT_TRUE(delayMode->mHover);
  g.OnFrameTick(16);
  EXPECT_EQ(Pixel(x, y), kEditorColors.oledText);
  g.OnMouseOver(kMixRect.MW(), kMixRect.MH(), {});
  EXPECT_FALSE(delayMode->mHover);
  g.OnFrameTick(32);
  EXPECT_EQ(Pixel(x, y), kEditorColors.oledChevron);
}

TEST_F(OLEDRig, FixedTextAndDisabledLook) {
  model->SetDisplayText("String");
  EXPECT_EQ(model->mFixedText, "String");
  EXPECT_EQ(Param(kModel), 0.0) << "a redraw, no edit";
  // Left of the centred text the display is its flat fill.
  const int x = static_cast<int>(kMixRect.L) + 4;
  const int y = static_cast<int>(kMixRect.MH());
  g.DrawAll();
  EXPECT_EQ(Pixel(x, y), kEditorColors.oledFill);
  mix->SetDisabled(true);
  g.DrawAll();
  EXPECT_TRUE(Near(Pixel(x, y), Over(kEditorColors.background, kEditorColors.oledFill, 0.4f), 1));
  g.OnMouseDblClick(kMixRect.MW(), kMixRect.MH(), {});
  EXPECT_EQ(Param(kDelayMix), 0.0);
}

// An enumerated parameter with one text: a delegate of its own, since the instrument has none.
class OneTextDelegate final : public kit::IEditorDelegate {
public:
  OneTextDelegate() { mParam.InitEnum("Only", 0, {"Only"}); }
  int NParams() const override { return 1; }
  kit::IParam* GetParam(int idx) override { return idx == 0 ? &mParam : nullptr; }
  void BeginInformHostOfParamChangeFromUI(int) override {}
  void SendParameterValueFromUI(int, double normalized) override { sent.push_back(normalized); }
  void EndInformHostOfParamChangeFromUI(int) override {}
  void SendMidiMsgFromUI(const kit::IMidiMsg&) override {}

  std::vector<double> sent;

private:
  kit::IParam mParam;
};

TEST(OLEDDisplaySingleText, MenuWritesItsOneValueAndTheWheelDoesNothing) {
  OneTextDelegate delegate;
  kit::IGraphics g(delegate, 200, 100);
  kit::ScriptedMenuPresenter menus;
  g.SetPopupMenuPresenter(&menus);
  g.AttachControl(new OLEDDisplay({0, 0, 200, 100}, nullptr, 12.f, 0));
  menus.QueueChoice({0});
  g.OnMouseDown(100, 50, {});
  g.OnMouseUp(100, 50, {});
  g.OnMouseWheel(100, 50, {}, 1.f);
  ASSERT_EQ(delegate.sent.size(), 1u);
  EXPECT_EQ(delegate.sent[0], 0.0);
}

} // namespace
} // namespace orvelle::test
