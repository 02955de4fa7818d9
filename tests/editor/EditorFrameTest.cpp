// The editor frame: its controls, tags and rectangles, the view switch, the on-screen and
// computer keyboards, and how input reaches the frame's controls.
#include <gtest/gtest.h>

#include <typeinfo>

#include "editor/EditorColors.h"
#include "editor/controls/FXPanel.h"
#include "editor/controls/GearButton.h"
#include "editor/controls/ModPanel.h"
#include "editor/controls/OrvelleAboutDialog.h"
#include "editor/controls/PanelSegments.h"
#include "editor/controls/PresetStrip.h"
#include "editor/controls/ViewTabBar.h"
#include "kit/graphics/controls/IPanelControl.h"
#include "kit/graphics/controls/ITextControl.h"
#include "kit/graphics/controls/IVKeyboardControl.h"
#include "tests/editor/EditorFixture.h"
#include "tests/support/AudioAnalysis.h"

namespace orvelle::test {
namespace {

using kit::IRECT;

// Five cards of 17 controls each give 85 controls.
constexpr int kModCardControls = 5 * 17;  // the controls on the five modulation cards
enum : int { kIdxBackground, kIdxSegments, kIdxStrip, kIdxTabs, kIdxGear, kIdxFXPanel };
constexpr int kFXCount = 35;
// Derived from the attach order: the FX panel is at 5, so the MOD panel is at 5 + 35 = 40, the
// first main control at 40 + 1 + 85 = 126, the keyboard at 126 + 34 = 160, and the about overlay
// at 161, for 162 controls in all.
constexpr int kIdxModPanel = kIdxFXPanel + kFXCount;
constexpr int kIdxFirstMain = kIdxModPanel + 1 + kModCardControls;
constexpr int kMainCount = 34;
constexpr int kIdxKeyboard = kIdxFirstMain + kMainCount;
constexpr int kIdxAbout = kIdxKeyboard + 1;

// A tolerance is needed because layout values such as 362.8 and 286.64 come from float arithmetic.
void ExpectRect(const IRECT& got, const IRECT& want) {
  EXPECT_NEAR(got.L, want.L, 0.01f);
  EXPECT_NEAR(got.T, want.T, 0.01f);
  EXPECT_NEAR(got.R, want.R, 0.01f);
  EXPECT_NEAR(got.B, want.B, 0.01f);
}

TEST_F(EditorFixture, FrameControlsStandInAttachOrderWithTheirTagsAndRectangles) {
  struct Row {
    const char* label;
    int index;
    const std::type_info& type;
    int tag;
    IRECT rect;
    bool hidden;
  };
  const Row rows[] = {
      {"background panel", kIdxBackground, typeid(kit::IPanelControl), -1, {0, 0, 900, 640}, false},
      {"panel segments", kIdxSegments, typeid(PanelSegments), kTagBackground, {0, 0, 900, 640}, false},
      {"preset strip", kIdxStrip, typeid(PresetStrip), -1, {22, 8, 362.8f, 32}, false},
      {"view tabs", kIdxTabs, typeid(ViewTabBar), -1, {614, 4, 854, 38}, false},
      {"gear", kIdxGear, typeid(GearButton), -1, {858, 8, 882, 32}, false},
      {"FX panel", kIdxFXPanel, typeid(FXPanel), -1, {14, 40, 886, 560}, true},
      {"MOD panel", kIdxModPanel, typeid(ModPanel), -1, {14, 40, 886, 560}, true},
      {"column title 1", kIdxFirstMain, typeid(kit::ITextControl), -1, {14, 48, 286.64f, 70}, false},
      {"column title 2", kIdxFirstMain + 1, typeid(kit::ITextControl), -1, {296.64f, 48, 603.36f, 70}, false},
      {"column title 3", kIdxFirstMain + 2, typeid(kit::ITextControl), -1, {613.36f, 48, 886, 70}, false},
      {"label input", kIdxFirstMain + 3, typeid(kit::ITextControl), -1, {32, 66, 194, 80}, false},
      {"label performance", kIdxFirstMain + 4, typeid(kit::ITextControl), -1, {32, 336.9f, 234, 350.9f}, false},
      {"label sound core", kIdxFirstMain + 5, typeid(kit::ITextControl), -1, {314.64f, 66, 456.64f, 80}, false},
      {"label timbre", kIdxFirstMain + 6, typeid(kit::ITextControl), -1, {314.64f, 336.9f, 476.64f, 350.9f}, false},
      {"keyboard", kIdxKeyboard, typeid(kit::IVKeyboardControl), kTagKeyboard, {0, 560, 900, 640}, false},
      {"about overlay", kIdxAbout, typeid(OrvelleAboutDialog), -1, {0, 0, 900, 640}, true},
  };
  // The total pins the whole attach order; one control more or less would shift every derived
  // index.
  ASSERT_EQ(g->NControls(), kIdxAbout + 1);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    kit::IControl* c = g->GetControl(row.index);
    ASSERT_NE(c, nullptr);
    // typeid on the dereferenced control gives its dynamic type, so a subclass would not match the
    // row.
    EXPECT_EQ(typeid(*c), row.type);
    EXPECT_EQ(c->GetTag(), row.tag);
    ExpectRect(c->GetRECT(), row.rect);
    EXPECT_EQ(c->IsHidden(), row.hidden);
  }
  EXPECT_EQ(ControlAs<kit::ITextControl>(kIdxFirstMain)->GetText().mFont, kFontRoboto);
  EXPECT_EQ(ControlAs<kit::ITextControl>(kIdxFirstMain + 3)->GetText().mFont, kFontMono);
  auto* keyboard = ControlAs<kit::IVKeyboardControl>(kIdxKeyboard);
  EXPECT_EQ(keyboard->GetMinNote(), 36);
  EXPECT_EQ(keyboard->GetMaxNote(), 72);
  EXPECT_EQ(plugin.mModPanelControlIdx, kIdxModPanel);
  EXPECT_EQ(plugin.mAboutDialog, g->GetControl(kIdxAbout));
  EXPECT_FLOAT_EQ(plugin.mModPanelTop, 40.f);
  EXPECT_EQ(plugin.mCurrentView, kViewMain);
  EXPECT_NE(g->GetCornerResizer(), nullptr);
  EXPECT_TRUE(g->HasFont(kFontRoboto));
  EXPECT_TRUE(g->HasFont(kFontMono));
}

TEST_F(EditorFixture, ALaterLayoutCallOnlyRefitsTheBackgrounds) {
  // After a resize and a second layout call, only the background and the segments take the new
  // 1000 × 700 size. The tabs and keyboard keep their first positions, and the count shows that
  // nothing was attached twice.
  g->Resize(1000, 700, 1.f);
  plugin.mLayoutFunc(g.get());
  ASSERT_EQ(g->NControls(), kIdxAbout + 1);
  ExpectRect(g->GetControl(kIdxBackground)->GetRECT(), {0, 0, 1000, 700});
  ExpectRect(g->GetControl(kIdxSegments)->GetRECT(), {0, 0, 1000, 700});
  ExpectRect(g->GetControl(kIdxTabs)->GetRECT(), {614, 4, 854, 38});
  ExpectRect(g->GetControl(kIdxKeyboard)->GetRECT(), {0, 560, 900, 640});
  plugin.mLayoutFunc(nullptr);  // no context: nothing happens
}

TEST_F(EditorFixture, TheTabBarSwitchesWholeViews) {
  auto* tabs = ControlAs<ViewTabBar>(kIdxTabs);
  auto* segments = ControlAs<PanelSegments>(kIdxSegments);
  // Tab hit areas are computed when the bar is drawn, so this click lands on no tab.
  Click(614 + 40 + 80, 20);  // before the first drawing the tabs have no hit areas
  EXPECT_EQ(plugin.mCurrentView, kViewMain);
  g->DrawAll();

  struct Row {
    const char* label;
    float x;
    int view;
  };
  // The bar runs from 614 to 854 with three 80-wide tabs: MAIN 614 to 694, FX 694 to 774, MOD 774
  // to 854. So 79.9 past the start is still MAIN, 694 itself is FX, and 853.9 is MOD.
  const Row rows[] = {
      {"FX", 614 + 120, kViewFX}, {"MOD", 614 + 200, kViewMod}, {"MAIN", 614 + 40, kViewMain},
      {"MAIN again", 614 + 79.9f, kViewMain}, {"MOD right edge", 853.9f, kViewMod}, {"FX left edge", 694, kViewFX},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    Click(row.x, 20);
    EXPECT_EQ(plugin.mCurrentView, row.view);
    EXPECT_EQ(tabs->GetCurrentTab(), row.view);
    // The segment mode uses the same numbers as the views.
    EXPECT_EQ(segments->mSegmentMode, row.view);
    EXPECT_EQ(g->GetControl(kIdxFXPanel)->IsHidden(), row.view != kViewFX);
    EXPECT_EQ(g->GetControl(kIdxModPanel)->IsHidden(), row.view != kViewMod);
    for (int i = kIdxFirstMain; i < kIdxFirstMain + kMainCount; ++i)
      EXPECT_EQ(g->GetControl(i)->IsHidden(), row.view != kViewMain) << i;
    // The frame itself never hides.
    const int frame[] = {kIdxBackground, kIdxSegments, kIdxStrip, kIdxTabs, kIdxGear, kIdxKeyboard};
    for (int i : frame)
      EXPECT_FALSE(g->GetControl(i)->IsHidden()) << i;
  }
}

TEST_F(EditorFixture, AViewSwitchSkipsIndicesThatAreNoControls) {
  // The hide list holds the gear, an index past the end and a negative index. The switch must skip
  // the last two and still hide the gear.
  ViewSwitchClosure closure{&plugin, g.get(), std::make_shared<std::vector<int>>(std::vector<int>{kIdxGear, 999, -3}),
                            nullptr, std::make_shared<std::vector<int>>()};
  OnViewTabSelected(closure, kViewFX);
  EXPECT_TRUE(g->GetControl(kIdxGear)->IsHidden());
  EXPECT_EQ(plugin.mCurrentView, kViewFX);
  // With every pointer null, the switch still records the selected view.
  OnViewTabSelected(ViewSwitchClosure{&plugin, nullptr, nullptr, nullptr, nullptr}, kViewMod);
  EXPECT_EQ(plugin.mCurrentView, kViewMod);
}

TEST_F(EditorFixture, DisabledControlsGetNoMouseEvents) {
  g->DrawAll();
  // While the tab bar is disabled the click must not reach it, so the view stays MAIN.
  g->GetControl(kIdxTabs)->SetDisabled(true);
  Click(614 + 200, 20);
  EXPECT_EQ(plugin.mCurrentView, kViewMain);
  g->GetControl(kIdxTabs)->SetDisabled(false);
  Click(614 + 200, 20);
  EXPECT_EQ(plugin.mCurrentView, kViewMod);
}

// Renders enough host blocks for the UI's note to reach the engine and sound.
float LevelAfter(PluginRenderer& renderer, int frames) {
  // Only the frames rendered by this call are measured, starting from the length before rendering.
  const size_t start = renderer.Left().size();
  renderer.Render(frames);
  const std::vector<float> tail(renderer.Left().begin() + static_cast<long>(start), renderer.Left().end());
  return Rms(tail);
}

TEST_F(EditorFixture, TheOnScreenKeyboardPlaysThroughThePluginsMidiPath) {
  auto* keyboard = ControlAs<kit::IVKeyboardControl>(kIdxKeyboard);
  const IRECT key = keyboard->GetKeyRect(60);
  EXPECT_LT(LevelAfter(renderer, 4800), 1e-6f) << "silent before the press";

  // y = 630 lies inside the keyboard's 560 to 640 band.
  g->OnMouseDown(key.MW(), 630, {});
  EXPECT_GT(LevelAfter(renderer, 4800), 1e-4f) << "the note sounds";
  // The played-note state reaches the keyboard only when the UI timer runs.
  plugin.OnUITimer();  // the audio thread's copy reaches the editor
  EXPECT_TRUE(keyboard->GetNoteIsPlayed(60));

  // Dragged up over the views and released there: the release still ends the note.
  g->OnMouseDrag(key.MW(), 300, {});
  // The release happens at y = 300, over the views, and must still end the note.
  g->OnMouseUp(key.MW(), 300, {});
  renderer.Render(4800);
  plugin.OnUITimer();
  EXPECT_FALSE(keyboard->GetNoteIsPlayed(60));
  EXPECT_TRUE(renderer.AllFinite());
}

TEST_F(EditorFixture, TheComputerKeyboardPlaysAndLightsKeysInRange) {
  auto* keyboard = ControlAs<kit::IVKeyboardControl>(kIdxKeyboard);
  struct Row {
    const char* label;
    int key;
    int note;
    bool lit;
  };
  // The rows share keyboard state. 'A' starts at 48; each 'X' raises the base by 12, so 'A' then
  // gives 60. After the second 'X' the base is 72, so 'K' gives 84, which lies outside 36 to 72
  // and is not lit but still sounds.
  const Row rows[] = {
      {"A at the start base", 'A', 48, true},
      {"X moves the base", 'X', -1, false},
      {"A after X", 'A', 60, true},
      {"X again", 'X', -1, false},
      {"K beyond the keyboard", 'K', 84, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_TRUE(g->OnKeyDown(450, 300, {row.key}));
    // 'X' only moves the base and plays no note, so there is nothing to check or release.
    if (row.note < 0) continue;
    EXPECT_EQ(keyboard->GetNoteIsPlayed(row.note), row.lit);
    EXPECT_GT(LevelAfter(renderer, 2400), 1e-5f) << "sent to the plug-in either way";
    EXPECT_TRUE(g->OnKeyUp(450, 300, {row.key}));
    EXPECT_FALSE(keyboard->GetNoteIsPlayed(row.note));
  }
}

TEST_F(EditorFixture, KeyboardHighlightFollowsNoteMessagesOnly) {
  auto* keyboard = ControlAs<kit::IVKeyboardControl>(kIdxKeyboard);
  struct Row {
    const char* label;
    uint8_t status;
    int note;
    bool lit60;
  };
  // The high nibble selects the message kind and the low nibble, the channel, is ignored: 0x9 is
  // note on, 0x8 note off, 0xA poly pressure, which also clears the key. Notes 35 and 73 lie just
  // outside the keyboard and never light.
  const Row rows[] = {
      {"note on, channel 3", 0x92, 60, true},
      {"control change changes nothing", 0xB0, 60, true},
      {"poly pressure clears", 0xA5, 60, false},
      {"note on again", 0x90, 60, true},
      {"note off", 0x8F, 60, false},
      {"below the range", 0x90, 35, false},
      {"above the range", 0x90, 73, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    kit::IMidiMsg msg;
    msg.mStatus = row.status;
    msg.mData1 = static_cast<uint8_t>(row.note);
    msg.mData2 = 100;
    // The highlight function is called directly, so no UI timer is needed.
    KeyboardHighlightFunc(*g, msg);
    EXPECT_EQ(keyboard->GetNoteIsPlayed(60), row.lit60);
    EXPECT_FALSE(keyboard->GetNoteIsPlayed(35));
    EXPECT_FALSE(keyboard->GetNoteIsPlayed(73));
  }
}

} // namespace
} // namespace orvelle::test
