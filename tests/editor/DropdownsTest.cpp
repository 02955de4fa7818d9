// The chord and exciter-mode dropdowns, driven through the graphics context's dispatch with
// menus answered by the scripted presenter: when the chord box is active, what each menu offers
// and checks, and what a choice writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "params/ParamTypes.h"
#include "editor/controls/ChordDropdown.h"
#include "editor/controls/ExciterModeDropdown.h"
#include "kit/graphics/ScriptedMenuPresenter.h"
#include "tests/editor/ControlFixture.h"

namespace orvelle::test {
namespace {

using kit::IColor;
using kit::IRECT;

// The fixture installs its own presenter over the base one, so the menus it records come only from
// these two boxes.
struct DropdownFixture : ControlFixture {
  const IRECT chordRect{159.29f, 166, 274.64f, 202};
  const IRECT exciterRect{26, 356.9f, 274.64f, 384.9f};
  kit::ScriptedMenuPresenter presenter;
  ChordDropdown* chord = nullptr;
  ExciterModeDropdown* exciter = nullptr;

  void SetUp() override {
    ControlFixture::SetUp();
    g.SetPopupMenuPresenter(&presenter);
    // AttachControl returns a base-class pointer; casting it back is sound because the control was
    // created on the same line.
    chord = static_cast<ChordDropdown*>(g.AttachControl(new ChordDropdown(chordRect, kChord)));
    exciter = static_cast<ExciterModeDropdown*>(g.AttachControl(new ExciterModeDropdown(exciterRect, kExciterMode)));
  }
  // A spot of the box's face that neither the text nor the chevron covers.
  IColor Face(const IRECT& r) { return Pixel(static_cast<int>(r.MW()), static_cast<int>(r.T) + 5); }
};

// Copies any range of names into strings so they can be compared with the presenter's recorded
// item texts.
std::vector<std::string> Texts(auto names) { return {names.begin(), names.end()}; }

TEST_F(DropdownFixture, ChordBoxIsActiveOnlyForTheChordModels) {
  for (int model = 0; model < 12; ++model) {
    SCOPED_TRACE(model);
    // Model 4 and models 6 to 11 are the ones whose chord box must be active.
    const bool chords = model == 4 || model >= 6;
    renderer.Set(kModel, model);
    EXPECT_EQ(chord->IsActive(), chords);
    g.DrawAll();
    // An inactive chord box is drawn with a darker face than an active one.
    EXPECT_EQ(Face(chordRect), chords ? IColor(255, 21, 21, 24) : IColor(255, 16, 16, 18));
    EXPECT_EQ(Face(exciterRect), IColor(255, 21, 21, 24)) << "the exciter box is always active";
    // A fresh presenter for each model makes GetShown count only this round's click. Resetting the
    // chord to 0 shows whether an inactive box wrote the queued choice 3.
    kit::ScriptedMenuPresenter menus;
    g.SetPopupMenuPresenter(&menus);
    menus.QueueChoice({3});
    renderer.Set(kChord, 0);
    Click(chordRect.MW(), chordRect.MH());
    EXPECT_EQ(menus.GetShown().size(), chords ? 1u : 0u);
    EXPECT_DOUBLE_EQ(renderer.Value(kChord), chords ? 3 : 0);
  }
}

TEST_F(DropdownFixture, MenusOfferEveryValueWithTheCurrentOneChecked) {
  renderer.Set(kModel, 6);
  renderer.Set(kChord, 9);
  renderer.Set(kExciterMode, 2);
  // One dismissal is queued for each of the two clicks; the presenter answers them in order.
  presenter.QueueDismiss();
  presenter.QueueDismiss();
  Click(chordRect.MW(), chordRect.MH());
  Click(exciterRect.MW(), exciterRect.MH());
  ASSERT_EQ(presenter.GetShown().size(), 2u);
  const auto& chordMenu = presenter.GetShown()[0];
  const auto& exciterMenu = presenter.GetShown()[1];
  EXPECT_EQ(chordMenu.itemTexts, Texts(kChordNames));
  EXPECT_EQ(exciterMenu.itemTexts, (std::vector<std::string>{"Classic", "Mallet", "Plectrum", "Particles", "Flow",
                                                              "Noise", "External"}));
  // The chord menu has 11 items and the exciter menu 7. The checked item's index equals the
  // parameter's plain value, here 9 and 2.
  std::vector<bool> checked(11, false);
  checked[9] = true;
  EXPECT_EQ(chordMenu.itemChecked, checked);
  checked.assign(7, false);
  checked[2] = true;
  EXPECT_EQ(exciterMenu.itemChecked, checked);
  EXPECT_EQ(exciterMenu.anchor, exciterRect) << "anchored at the box";
  EXPECT_DOUBLE_EQ(renderer.Value(kChord), 9) << "a dismissed menu changes nothing";
  EXPECT_DOUBLE_EQ(renderer.Value(kExciterMode), 2);
}

TEST_F(DropdownFixture, ChoiceWritesTheChosenValue) {
  // Model 4 makes the chord box active. The rows share one fixture and run in order, each queuing
  // the item its click will choose.
  renderer.Set(kModel, 4);
  struct Row {
    const char* label;
    const IRECT* box;
    int item;
    int paramIdx;
    double plain;
  };
  const Row rows[] = {
    {"last chord", &chordRect, 10, kChord, 10},
    {"first chord", &chordRect, 0, kChord, 0},
    {"External", &exciterRect, 6, kExciterMode, 6},
    {"Particles", &exciterRect, 3, kExciterMode, 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // The chosen item index is written as the plain value, for example item 10 to chord value 10.
    presenter.QueueChoice({row.item});
    Click(row.box->MW(), row.box->MH());
    EXPECT_DOUBLE_EQ(renderer.Value(row.paramIdx), row.plain);
  }
}

TEST_F(DropdownFixture, HoverIsTrackedAlsoOnAnInactiveBoxThatLooksTheSame) {
  g.EnableMouseOver(true);
  renderer.Set(kModel, 0);
  g.DrawAll();
  // The pixel one row below the top edge is sampled while the box is inactive and not hovered.
  const IColor ring = Pixel(static_cast<int>(chordRect.MW()), static_cast<int>(chordRect.T) + 1);
  g.OnMouseOver(chordRect.MW(), chordRect.MH(), {});
  EXPECT_TRUE(chord->IsHovered());
  g.DrawAll();
  // Hover is recorded on the inactive box, but its drawing stays the same.
  EXPECT_EQ(Pixel(static_cast<int>(chordRect.MW()), static_cast<int>(chordRect.T) + 1), ring);
  renderer.Set(kModel, 7);
  g.DrawAll();
  EXPECT_NE(Pixel(static_cast<int>(chordRect.MW()), static_cast<int>(chordRect.T) + 1), ring)
      << "active and hovered: the outer ring lights";
  g.OnMouseOut();
  EXPECT_FALSE(chord->IsHovered());
}

} // namespace
} // namespace orvelle::test
