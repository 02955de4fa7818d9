// The modulation panel: the cards' controls at their places, the cards growing with their
// source, the scroll limits, which controls are shown for each pattern of sources, the wheel
// over each kind of control, and a MOD view that is neither drawn nor hit from another view.
#include <gtest/gtest.h>

#include <array>
#include <typeinfo>

#include "core/modulation/ModTypes.h"
#include "editor/EditorColors.h"
#include "editor/ModPanelLayout.h"
#include "editor/controls/EnvelopeDisplay.h"
#include "editor/controls/LFOShapeSelector.h"
#include "editor/controls/LFOWaveformDisplay.h"
#include "editor/controls/MiniKnob.h"
#include "editor/controls/ModCurveSelector.h"
#include "editor/controls/ModDestSelector.h"
#include "editor/controls/ModPanel.h"
#include "editor/controls/ModSourceSelector.h"
#include "editor/controls/PillToggle.h"
#include "editor/controls/RetriggerButton.h"
#include "kit/graphics/controls/ITextControl.h"
#include "kit/graphics/controls/IVButtonControl.h"
#include "tests/editor/ModViewFixture.h"

namespace orvelle::test {
namespace {

using kit::IRECT;
using Sources = std::array<int, 5>;

// Each slot's controls are consecutive after the panel. Slot s, control i is at panel + 1 + 17 s +
// i, so slot 5's tenth control (s = 4, i = 9) is panel + 78.
constexpr int kControlsPerSlot = 17;

struct ModPanelFixture : ModViewFixture {
  ModPanel* panel = nullptr;
  void SetUp() override {
    ModViewFixture::SetUp();
    // Stops the whole test if the control at the recorded index is not the panel, since every
    // helper below counts from it.
    panel = ControlAs<ModPanel>(plugin.mModPanelControlIdx);
    ASSERT_NE(panel, nullptr);
  }
  kit::IControl* SlotControl(int slot, int i) const {
    return g->GetControl(plugin.mModPanelControlIdx + 1 + kControlsPerSlot * slot + i);
  }
  void SetSources(const Sources& sources) {
    for (int s = 0; s < 5; ++s) SetFromHost(ModSlotParam(s, kModSlotSource), sources[static_cast<size_t>(s)]);
  }
  // Scrolls as far as the wheel over the empty panel goes in one direction.
  void WheelToEnd(float direction) { g->OnMouseWheel(20, 300, {}, 100.f * direction); }
  // Counts each slot's shown controls in slot order, for comparison with the rows' expected
  // arrays.
  std::array<int, 5> VisiblePerSlot() const {
    std::array<int, 5> n{};
    for (int s = 0; s < 5; ++s)
      for (int i = 0; i < kControlsPerSlot; ++i) n[static_cast<size_t>(s)] += SlotControl(s, i)->IsHidden() ? 0 : 1;
    return n;
  }
};

TEST_F(ModPanelFixture, EachCardHoldsItsSeventeenControlsAtTheirPlaces) {
  SetFromHost(kMod1Source, kModSourceLFO);
  struct Row {
    const char* label;
    const std::type_info& type;
    int param;
    IRECT rect;  // slot 1, unscrolled
    int subCard;  // 0 none, 1 LFO, 2 Envelope, 3 Macro
  };
  const Row rows[] = {
      {"source", typeid(ModSourceSelector), kMod1Source, {96.25f, 117, 256.25f, 155}, 0},
      {"destination", typeid(ModDestSelector), kMod1Dest, {292.75f, 117, 452.75f, 155}, 0},
      {"amount", typeid(MiniKnob), kMod1Amount, {529.25f, 88, 609.25f, 168}, 0},
      {"curve", typeid(ModCurveSelector), kMod1Curve, {695.75f, 117, 835.75f, 155}, 0},
      {"sync", typeid(PillToggle), kMod1LFOSync, {90, 220, 170, 248}, 1},
      {"rate", typeid(MiniKnob), kMod1LFORate, {200, 210, 270, 280}, 1},
      {"shape", typeid(LFOShapeSelector), kMod1LFOShape, {290, 224, 400, 258}, 1},
      {"depth", typeid(MiniKnob), kMod1LFODepth, {420, 210, 490, 280}, 1},
      {"retrigger", typeid(RetriggerButton), kMod1LFORetrigger, {510, 224, 610, 258}, 1},
      {"LFO preview", typeid(LFOWaveformDisplay), -1, {724, 212, 854, 277}, 1},
      {"attack", typeid(MiniKnob), kMod1EnvA, {98, 210, 168, 280}, 2},
      {"decay", typeid(MiniKnob), kMod1EnvD, {183, 210, 253, 280}, 2},
      {"sustain", typeid(MiniKnob), kMod1EnvS, {268, 210, 338, 280}, 2},
      {"release", typeid(MiniKnob), kMod1EnvR, {353, 210, 423, 280}, 2},
      {"envelope preview", typeid(EnvelopeDisplay), -1, {724, 212, 854, 277}, 2},
      {"MIDI Learn", typeid(kit::IVButtonControl), -1, {98, 220, 208, 254}, 3},
      {"CC 1", typeid(kit::ITextControl), -1, {228, 220, 308, 254}, 3},
  };
  // Slot 1's lists of absolute control indices for the LFO, envelope and macro sub-cards.
  const ModSlotControls& lists = panel->mSlotControls[0];
  // Entry 0 is null so a row's subCard code indexes the list directly. The loop below starts at 1,
  // so the null entry is never read.
  const std::vector<int>* subLists[] = {nullptr, &lists.lfo, &lists.envelope, &lists.macro};
  for (int i = 0; i < kControlsPerSlot; ++i) {
    const Row& row = rows[i];
    SCOPED_TRACE(row.label);
    kit::IControl* c = SlotControl(0, i);
    EXPECT_EQ(typeid(*c), row.type);
    EXPECT_EQ(c->GetParamIdx(), row.param);
    EXPECT_EQ(c->GetRECT(), row.rect);
    // The sub-card lists hold absolute indices, so the control's index is rebuilt from the
    // panel's.
    const int idx = plugin.mModPanelControlIdx + 1 + i;
    // Each sub-card control appears exactly once in its own list and in no other. The four main
    // controls appear in none.
    for (int list = 1; list <= 3; ++list)
      EXPECT_EQ(std::count(subLists[list]->begin(), subLists[list]->end(), idx), list == row.subCard ? 1 : 0);
    // The same control on slot 5 is bound to that slot's parameter.
    const int slot5Param = SlotControl(4, i)->GetParamIdx();
    // Slot 5's parameter is slot 1's plus 48, except LFO sync, whose slot 5 parameter the test
    // names directly as kMod5LFOSync.
    EXPECT_EQ(slot5Param, row.param < 0 ? -1 : row.param == kMod1LFOSync ? kMod5LFOSync : row.param + 48);
  }
  // 5 slots × 17 controls = 85. Each sub-card list size matches its rows: 6 + 5 + 2 sub-card
  // controls plus the 4 main ones make 17.
  EXPECT_EQ(panel->mItems.size(), 85u);
  EXPECT_EQ(lists.lfo.size(), 6u);
  EXPECT_EQ(lists.envelope.size(), 5u);
  EXPECT_EQ(lists.macro.size(), 2u);
  // Panel + 16 is slot 1's control 15 (the MIDI Learn button), and + 17 is control 16 (the CC
  // text).
  EXPECT_EQ(ControlAs<kit::IVButtonControl>(plugin.mModPanelControlIdx + 16)->GetLabel(), "MIDI Learn");
  EXPECT_EQ(ControlAs<kit::ITextControl>(plugin.mModPanelControlIdx + 17)->GetStr(), "CC 1");
}

TEST_F(ModPanelFixture, CardsGrowWithTheirSourceAndShowOnlyWhatLiesInside) {
  // Sources from LFO through Macro grow a card, as the height check below tests. Velocity does
  // not.
  constexpr int Off = kModSourceOff, LFO = kModSourceLFO, Env = kModSourceEnvelope, Mac = kModSourceMacro,
                Vel = kModSourceVelocity;
  struct Row {
    const char* label;
    Sources sources;
    float content, limit;
    std::array<int, 5> visibleAtTop, visibleAtEnd;  // controls shown per slot
  };
  // Cards of 120 show their four controls (card top + 20 to + 100); grown cards add the sub-card
  // (card top + 142 to + 212: six LFO, five envelope or two macro controls).
  const Row rows[] = {
      {"all off", {Off, Off, Off, Off, Off}, 628, 108, {4, 4, 4, 4, 0}, {0, 4, 4, 4, 4}},
      {"one LFO", {LFO, Off, Off, Off, Off}, 758, 238, {10, 4, 4, 0, 0}, {0, 4, 4, 4, 4}},
      {"all LFO", {LFO, LFO, LFO, LFO, LFO}, 1278, 758, {10, 10, 0, 0, 0}, {0, 0, 0, 10, 10}},
      {"an envelope", {Off, Env, Off, Vel, Off}, 758, 238, {4, 9, 4, 0, 0}, {0, 5, 4, 4, 4}},
      {"a macro last", {Off, Off, Off, Off, Mac}, 758, 238, {4, 4, 4, 4, 0}, {0, 0, 4, 4, 6}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    SetSources(row.sources);
    // +1 scrolls to the top, -1 to the end.
    WheelToEnd(+1);
    // Content is 628 plus 130 per grown card, and the limit is content - 520. For example, one LFO
    // gives 758 and 238, and all LFO give 1278 and 758.
    EXPECT_FLOAT_EQ(panel->mContentHeight, row.content);
    for (int s = 0; s < 5; ++s)
      EXPECT_FLOAT_EQ(panel->mCardHeights[static_cast<size_t>(s)], row.sources[static_cast<size_t>(s)] >= LFO &&
                                                                          row.sources[static_cast<size_t>(s)] <= Mac
                                                                      ? 250.f
                                                                      : 120.f);
    EXPECT_FLOAT_EQ(plugin.mModPanelScroll, 0.f);
    EXPECT_EQ(VisiblePerSlot(), row.visibleAtTop);
    WheelToEnd(-1);
    EXPECT_FLOAT_EQ(plugin.mModPanelScroll, row.limit);
    EXPECT_FLOAT_EQ(panel->mScrollOffset, row.limit);
    EXPECT_EQ(VisiblePerSlot(), row.visibleAtEnd);
  }
  // All LFO at the end: the last card's bottom lies on the panel's bottom.
  SetSources({LFO, LFO, LFO, LFO, LFO});
  WheelToEnd(-1);
  // At the end, the last card's top is at 560 - 250 = 310 and the preview spans 144 to 209 below
  // it, ending at 519.
  EXPECT_FLOAT_EQ(SlotControl(4, 9)->GetRECT().B, 560.f - 250.f + 144.f + 65.f) << "the preview, 41 above it";
}

TEST_F(ModPanelFixture, ACardThatShrinksAtTheEndPullsTheScrollBack) {
  SetSources({kModSourceLFO, kModSourceLFO, kModSourceLFO, kModSourceLFO, kModSourceLFO});
  WheelToEnd(-1);
  // 758 is the all-LFO limit, 1278 - 520.
  ASSERT_FLOAT_EQ(plugin.mModPanelScroll, 758.f);
  menus.QueueChoice({kModSourceVelocity});
  // The source box's centre is 68 below its card's top, and slot 5's card top is 310 at this
  // scroll.
  Click(176.25f, 560.f - 250.f + 68.f);  // slot 5's source box, scrolled to the end
  EXPECT_EQ(renderer.Value(kMod5Source), kModSourceVelocity);
  // One card shrinks from 250 to 120: 1278 - 130 = 1148. The new limit, 1148 - 520 = 628, is below
  // the old scroll, so the scroll is clamped back to it.
  EXPECT_FLOAT_EQ(panel->mContentHeight, 1148.f);
  EXPECT_FLOAT_EQ(plugin.mModPanelScroll, 628.f);
  EXPECT_FLOAT_EQ(panel->mScrollOffset, 628.f);
  EXPECT_EQ(VisiblePerSlot(), (std::array<int, 5>{0, 0, 6, 10, 4}));
  // Slot 5's card top is 68 + 4 × 250 = 1068 unscrolled. The source box is 49 below it, and after
  // subtracting the scroll it lands at 489.
  EXPECT_FLOAT_EQ(SlotControl(4, 0)->GetRECT().T, 68.f + 4 * 250.f + 49.f - 628.f);
}

TEST_F(ModPanelFixture, TheWheelScrollsOverBoxesAndTheCardButTurnsKnobs) {
  SetFromHost(kMod1Source, kModSourceLFO);  // content 758: 238 to scroll
  struct Row {
    const char* label;
    float x, y;  // unscrolled
    float scroll;
    int param;  // changed by the wheel, -1 for none
  };
  const Row rows[] = {
      {"source box", 176, 136, 30, -1},
      {"destination box", 372, 136, 30, -1},
      {"curve box", 765, 136, 30, -1},
      {"shape box", 345, 241, 30, -1},
      {"retrigger button", 560, 241, 30, -1},
      {"empty card", 500, 180, 30, -1},
      {"amount knob", 569, 128, 0, kMod1Amount},
      {"rate knob", 235, 245, 0, kMod1LFORate},
      {"depth knob", 455, 245, 0, kMod1LFODepth},
      {"sync toggle", 130, 234, 0, -1},
      {"LFO preview", 789, 244, 0, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // Returns to the top before each row, so the row's coordinates are the unscrolled ones.
    WheelToEnd(+1);
    const double before = row.param >= 0 ? renderer.Value(row.param) : 0.0;
    // Empties the record of edits, so only this wheel turn's edits are compared.
    edited.clear();
    // One notch scrolls 30 over boxes, buttons and the empty card. Knobs take the notch as an edit
    // instead. The sync toggle and the LFO preview do neither.
    g->OnMouseWheel(row.x, row.y, {}, -1.f);
    EXPECT_FLOAT_EQ(plugin.mModPanelScroll, row.scroll);
    // The first control follows the scroll: 117 - 30 = 87 when scrolled.
    EXPECT_FLOAT_EQ(SlotControl(0, 0)->GetRECT().T, 117.f - row.scroll);
    if (row.param >= 0) {
      EXPECT_NE(renderer.Value(row.param), before);
      EXPECT_EQ(edited, std::vector<int>{row.param});
    } else {
      EXPECT_TRUE(edited.empty());
    }
  }
}

TEST_F(ModPanelFixture, AnotherViewNeitherDrawsNorHitsTheModView) {
  SetFromHost(kMod1Source, kModSourceLFO);
  g->DrawAll();
  // A point inside slot 1's card, used to tell whether the MOD view was drawn.
  EXPECT_EQ(Pixel(150, 105), kEditorColors.slotCard);
  Click(614 + 40, 20);  // MAIN
  SetFromHost(kMod2Source, kModSourceEnvelope);  // re-lays the hidden cards
  // Starts at 0, the panel itself, and runs through all 85 slot controls.
  for (int i = 0; i <= 5 * kControlsPerSlot; ++i)
    EXPECT_TRUE(g->GetControl(plugin.mModPanelControlIdx + i)->IsHidden()) << i;
  g->DrawAll();
  EXPECT_NE(Pixel(150, 105), kEditorColors.slotCard);
  const size_t menusShown = menus.GetShown().size();
  Click(176, 136);  // where slot 1's source box was
  EXPECT_EQ(menus.GetShown().size(), menusShown) << "no MOD menu opens from MAIN";
  // The click on MAIN opened nothing, so slot 1's source is still LFO.
  EXPECT_EQ(renderer.Value(kMod1Source), kModSourceLFO);

  Click(614 + 200, 20);  // MOD again: the cards follow the source changed meanwhile
  EXPECT_FLOAT_EQ(panel->mCardHeights[1], 250.f);
  // Slot 1's LFO card shows 10 controls and slot 2's new envelope card shows 9. The grown cards
  // push the rest out of view.
  EXPECT_EQ(VisiblePerSlot(), (std::array<int, 5>{10, 9, 0, 0, 0}));
}

TEST_F(ModPanelFixture, TheMacroCardsButtonOnlyPlaysItsClick) {
  SetFromHost(kMod1Source, kModSourceMacro);
  auto* button = dynamic_cast<kit::IVButtonControl*>(SlotControl(0, 15));
  ASSERT_NE(button, nullptr);
  ASSERT_FALSE(button->IsHidden());
  // Gives the editor a frame time before the click, from which the ripple's progress runs.
  g->OnFrameTick(0.0);
  Click(150, 237);  // "MIDI Learn", unscrolled (98, 220, 208, 254)
  EXPECT_GE(button->GetAnimationProgress(), 0.0) << "the click's ripple runs";
  // The button edits no parameter and leaves the slot's source alone.
  EXPECT_TRUE(edited.empty());
  EXPECT_EQ(renderer.Value(kMod1Source), kModSourceMacro);
}

// Scrolled, the cards pass under the title's band: the title and its marker stay on the plain
// background, and a control that reaches into the band is hidden.
TEST_F(ModPanelFixture, TheTitleStaysAboveTheScrolledCards) {
  kit::IControl* amount = SlotControl(0, 2);  // 20 below the card's top
  EXPECT_FALSE(amount->IsHidden());
  g->OnMouseWheel(20, 300, {}, -1.f);  // 30 pixels: the first card's top rises to 38
  g->DrawAll();
  // Above the first card, in the title's band, only the background is drawn.
  EXPECT_EQ(Pixel(450, 60), kEditorColors.background);
  const kit::IColor marker = Pixel(39, 54);
  EXPECT_NEAR(marker.R, 176, 1);  // the marker at 204/255 over the background
  EXPECT_NEAR(marker.G, 166, 1);
  EXPECT_NEAR(marker.B, 143, 1);
  // The amount knob's top would be 88 - 30 = 58, inside the band, so it is hidden rather than
  // drawn over the title.
  EXPECT_TRUE(amount->IsHidden());
  EXPECT_EQ(Pixel(450, 75), kEditorColors.slotCard) << "the card goes on below the band";
}

TEST_F(ModPanelFixture, ThePanelRedrawsOnlyWhenItsCardsChange) {
  kit::IControl* preview = SlotControl(0, 9);
  g->DrawAll();
  // A frame with every source Off changes no card, so the panel stays clean.
  g->OnFrameTick(1000.0);
  EXPECT_FALSE(panel->IsDirty()) << "nothing moves with every source Off";
  SetFromHost(kMod1Source, kModSourceLFO);  // the card grows
  EXPECT_TRUE(panel->IsDirty());
  g->OnFrameTick(1016.7);
  // Slot 1's grown sub-card covers this point, drawn in the header band colour.
  EXPECT_EQ(Pixel(150, 195), kEditorColors.headerBand) << "slot 1's sub-card";
  EXPECT_FALSE(panel->IsDirty());
  // Unlike the panel, the LFO preview is marked dirty by every frame.
  EXPECT_TRUE(preview->IsDirty()) << "the LFO preview redraws at every frame";
  SetFromHost(kMod1Source, kModSourceOff);
  g->OnFrameTick(1033.3);
  // Slot 1 is back to 120 high, so slot 2's card now starts at 68 + 120 = 188, above this point.
  EXPECT_EQ(Pixel(150, 195), kEditorColors.slotCard) << "slot 2's card moved up";
  // One notch over the empty card scrolls, and any scroll moves the cards, so the panel redraws.
  g->OnMouseWheel(500, 180, {}, -1.f);
  EXPECT_TRUE(panel->IsDirty()) << "a scroll";
}

} // namespace
} // namespace orvelle::test
