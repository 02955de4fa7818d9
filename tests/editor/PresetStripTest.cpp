// The preset strip in the header, driven through the editor's event dispatch: arrows, menu and
// hover in factory mode (no preset files) and file mode (files in Factory and User, one of them
// broken), and presets chosen while no audio stream runs.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/OrvellePlugin.h"
#include "core/presets/FactoryPresets.h"
#include "editor/EditorColors.h"
#include "editor/EditorFrame.h"
#include "editor/controls/PresetStrip.h"
#include "kit/graphics/IGraphics.h"
#include "kit/graphics/ScriptedMenuPresenter.h"
#include "tests/editor/EditorFixture.h"
#include "tests/support/FactoryPresetFile.h"

namespace orvelle::test {
namespace {

namespace fs = std::filesystem;

constexpr int kStripIndex = 2;  // after the background panel and the panel segments
// Press points in the strip at (22, 8, 362.8, 32).
constexpr float kY = 20.f;
constexpr float kPrevX = 30.f;
constexpr float kNextX = 107.f;
constexpr float kPillX = 70.f;
constexpr float kNameX = 200.f;
constexpr float kGapX = 43.f;  // the 2-pixel gap between the previous arrow and the pill
constexpr int kApplyFrames = 4800;  // the fade down, the apply and the fade back up

struct PresetFileSpec {
  const char* relativePath;
  int factory;  // whose values it holds
  bool broken;
};

// Entries in scan order: Alpha, Broken, Gamma (Factory), Pad (Pads), Mine (User).
const std::vector<PresetFileSpec> kFiles = {
    {"Factory/Gamma.orvl", 2, false}, {"Factory/Alpha.orvl", 1, false}, {"Factory/Broken.orvl", 7, true},
    {"Factory/Pads/Pad.orvl", 3, false}, {"User/Mine.orvl", 4, false},
};

// A bound control that only records the values the editor sends it.
class ValueProbe : public kit::IControl {
public:
  explicit ValueProbe(int paramIdx) : IControl(kit::IRECT(0, 0, 1, 1), paramIdx) {}
  void Draw(kit::IGraphics&) override {}
};

class PresetStripTest : public ::testing::Test {
protected:
  // The editor opened on a plug-in whose preset root holds files (none: factory mode). With
  // stream false no DSP reset runs and no stream is marked running, as in the no-I/O mode.
  void Open(const std::vector<PresetFileSpec>& files, bool stream = true) {
    g.reset();
    renderer = std::make_unique<PluginRenderer>(48000.0, stream, [&files](const ScopedPresetRoot& root) {
      for (const PresetFileSpec& file : files) {
        const fs::path path = root.PresetsDir() + "/" + file.relativePath;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << FactoryPresetFileBytes(file.factory, file.broken);
      }
    });
    OrvellePlugin& p = Plugin();
    InstallEditorCallbacks(p);
    g = p.mMakeGraphicsFunc();
    p.AttachEditorView(g.get());
    p.mLayoutFunc(g.get());
    g->SetPopupMenuPresenter(&presenter);
    g->EnableMouseOver(true);
    g->DrawAll();
  }
  void TearDown() override {
    if (renderer) Plugin().DetachEditorView();
  }

  OrvellePlugin& Plugin() { return renderer->Plugin(); }
  PresetStrip& Strip() { return dynamic_cast<PresetStrip&>(*g->GetControl(kStripIndex)); }
  void Click(float x) {
    g->OnMouseDown(x, kY, {});
    g->OnMouseUp(x, kY, {});
  }
  void ExpectValuesOf(int factory) {
    for (int i = 0; i < kParamCount; ++i) {
      const kit::IParam& param = *Plugin().GetParam(i);
      ASSERT_EQ(param.Value(), param.Constrain(kFactoryPresets[static_cast<size_t>(factory)].values[static_cast<size_t>(i)]))
          << "parameter " << i;
    }
  }
  // Nothing waits to be applied and the sound is not fading.
  void ExpectNothingRequested() {
    EXPECT_EQ(Plugin().mPendingFactoryPreset.load(), -1);
    EXPECT_FALSE(Plugin().PresetStatePending());
    EXPECT_EQ(Plugin().mPresetFade.target.load(), 1.0);
  }
  kit::IColor Pixel(int x, int y) const { return SurfacePixel(g->GetSurface(), x, y); }

  std::unique_ptr<PluginRenderer> renderer;
  std::unique_ptr<kit::IGraphics> g;
  kit::ScriptedMenuPresenter presenter;
};

TEST_F(PresetStripTest, FactoryArrowsWrapBothWays) {
  struct Row {
    const char* label;
    std::vector<std::pair<float, int>> presses;  // press x, then the preset applied
  };
  const Row rows[] = {
      {"next first", {{kNextX, 0}, {kPrevX, 15}, {kNextX, 0}, {kNextX, 1}, {kPrevX, 0}}},
      {"previous first", {{kPrevX, 15}, {kPrevX, 14}, {kNextX, 15}, {kNextX, 0}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    Open({});
    EXPECT_EQ(Strip().CurrentName(), "Init");
    for (const auto& [x, preset] : row.presses) {
      Click(x);
      renderer->Render(kApplyFrames);
      EXPECT_EQ(Plugin().mCurrentFactoryPreset.load(), preset);
      EXPECT_EQ(Strip().CurrentName(), kFactoryPresets[static_cast<size_t>(preset)].name);
    }
    ExpectValuesOf(row.presses.back().second);
    EXPECT_TRUE(presenter.GetShown().empty()) << "no arrow press opens the menu";
    Plugin().DetachEditorView();
  }
  EXPECT_EQ(kFactoryPresets[0].name, "Wooden Marimba");
  EXPECT_EQ(kFactoryPresets[15].name, "Deep Bass Drone");
}

TEST_F(PresetStripTest, FactoryPressesWithinTheFadeRequestTheSamePreset) {
  Open({});
  Click(kNextX);
  renderer->Render(256);
  Click(kNextX);
  renderer->Render(kApplyFrames);
  EXPECT_EQ(Plugin().mCurrentFactoryPreset.load(), 0);
  Click(kNextX);
  renderer->Render(kApplyFrames);
  EXPECT_EQ(Plugin().mCurrentFactoryPreset.load(), 1);
}

TEST_F(PresetStripTest, FactoryMenuGroupsRunsByCategoryWithTheCurrentChecked) {
  Open({});
  Click(kNextX);
  Click(kNextX);  // still preset 0: the first request is not applied yet
  renderer->Render(kApplyFrames);

  // The pill, the name and the gap beside the pill all open the menu; the first is dismissed.
  presenter.QueueDismiss();
  for (float x : {kPillX, kNameX, kGapX}) Click(x);
  ASSERT_EQ(presenter.GetShown().size(), 3u);
  const std::vector<std::string> categories = {"Mallet",  "Bell",          "World",        "Keys",
                                               "Guitar",  "Orchestral",    "Synth",        "Ambient",
                                               "Vocal",   "Vintage Synth", "Ambient",      "Sound Design",
                                               "Orchestral", "Organ",      "Percussion",   "Ambient"};
  EXPECT_EQ(presenter.GetShown()[0].itemTexts, categories);
  const kit::IPopupMenu& menu = Strip().GetMenu();
  for (int i = 0; i < menu.NItems(); ++i) {
    SCOPED_TRACE(i);
    const kit::IPopupMenu* submenu = menu.GetItem(i)->GetSubmenu();
    ASSERT_NE(submenu, nullptr);
    ASSERT_EQ(submenu->NItems(), 1);
    EXPECT_EQ(submenu->GetItem(0)->GetText(), kFactoryPresets[static_cast<size_t>(i)].name);
    EXPECT_EQ(submenu->GetItem(0)->GetTag(), i);
    EXPECT_EQ(submenu->GetItem(0)->GetChecked(), i == 0);
  }
  renderer->Render(kApplyFrames);
  EXPECT_EQ(Plugin().mCurrentFactoryPreset.load(), 0) << "the dismissed menus changed nothing";
  ExpectNothingRequested();

  // A choice is requested behind the fade and shown once applied.
  presenter.QueueChoice({5, 0});
  Click(kNameX);
  EXPECT_EQ(Plugin().mCurrentFactoryPreset.load(), 0);
  EXPECT_EQ(Plugin().mPresetFade.target.load(), 0.0);
  renderer->Render(kApplyFrames);
  EXPECT_EQ(Plugin().mCurrentFactoryPreset.load(), 5);
  EXPECT_EQ(Strip().CurrentName(), kFactoryPresets[5].name);
  ExpectValuesOf(5);
  EXPECT_GT(Plugin().mPresetFade.gain, 0.99);
}

TEST_F(PresetStripTest, HoverLightsTheArrowUnderThePointer) {
  Open({});
  struct Row {
    float x;
    bool prev, next;
  };
  const Row rows[] = {{kPrevX, true, false}, {kNextX, false, true}, {98.f, false, false}, {kPillX, false, false},
                      {kNameX, false, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.x);
    g->OnMouseOver(row.x, kY, {});
    EXPECT_EQ(Strip().IsHoverPrev(), row.prev);
    EXPECT_EQ(Strip().IsHoverNext(), row.next);
  }
  // The arrow's flat fill, left of its triangle, lights while hovered.
  g->OnMouseOver(kPrevX, kY, {});
  g->DrawIfDirty();
  EXPECT_EQ(Pixel(26, 20), kEditorColors.presetArrowLit);
  EXPECT_EQ(Pixel(26 + 76, 20), kEditorColors.presetArrow);
  g->OnMouseOut();
  EXPECT_FALSE(Strip().IsHoverPrev());
  g->DrawIfDirty();
  EXPECT_EQ(Pixel(26, 20), kEditorColors.presetArrow);
}

// The arrows step on from the last file that loaded and pass over the broken one; every file
// shown as current is the one whose values play.
TEST_F(PresetStripTest, FileArrowsWrapAndPassOverABrokenFile) {
  struct Row {
    const char* label;
    std::vector<std::pair<float, const char*>> presses;  // press x, then the name shown
  };
  const Row rows[] = {
      {"next first",
       {{kNextX, "Alpha"}, {kNextX, "Gamma"}, {kNextX, "Pad"}, {kNextX, "Mine"}, {kNextX, "Alpha"}, {kPrevX, "Mine"}}},
      {"previous first", {{kPrevX, "Mine"}, {kPrevX, "Pad"}, {kPrevX, "Gamma"}, {kPrevX, "Alpha"}, {kPrevX, "Mine"}}},
  };
  const std::pair<const char*, int> factoryOf[] = {{"Alpha", 1}, {"Gamma", 2}, {"Pad", 3}, {"Mine", 4}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    Open(kFiles);
    EXPECT_EQ(Strip().CurrentName(), "Default");
    for (const auto& [x, name] : row.presses) {
      SCOPED_TRACE(name);
      Click(x);
      renderer->Render(kApplyFrames);
      EXPECT_EQ(Strip().CurrentName(), name);
      for (const auto& [file, factory] : factoryOf)
        if (std::string(file) == name) ExpectValuesOf(factory);
    }
    EXPECT_EQ(Plugin().mCurrentFactoryPreset.load(), -1) << "the built-in presets are not reached";
    Plugin().DetachEditorView();
  }
}

TEST_F(PresetStripTest, FileMenuListsCategoriesAndABrokenChoiceChangesNothing) {
  Open(kFiles);
  Click(kNextX);
  renderer->Render(kApplyFrames);
  ASSERT_EQ(Strip().CurrentName(), "Alpha");

  presenter.QueueChoice({0, 1});  // Factory > Broken
  Click(kPillX);
  ASSERT_EQ(presenter.GetShown().size(), 1u);
  EXPECT_EQ(presenter.GetShown()[0].itemTexts, (std::vector<std::string>{"Factory", "Pads", "User"}));
  const kit::IPopupMenu& menu = Strip().GetMenu();
  const kit::IPopupMenu* factory = menu.GetItem(0)->GetSubmenu();
  ASSERT_NE(factory, nullptr);
  ASSERT_EQ(factory->NItems(), 3);
  const char* names[] = {"Alpha", "Broken", "Gamma"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(factory->GetItem(i)->GetText(), names[i]);
    EXPECT_EQ(factory->GetItem(i)->GetChecked(), i == 0);
  }
  EXPECT_EQ(menu.GetItem(2)->GetSubmenu()->GetItem(0)->GetTag(), 4);

  // The broken file failed: same sound, same name, same position.
  ExpectNothingRequested();
  renderer->Render(kApplyFrames);
  EXPECT_EQ(Strip().CurrentName(), "Alpha");
  EXPECT_EQ(Plugin().mPresetManager.mCurrent, 0);
  ExpectValuesOf(1);

  presenter.QueueDismiss();
  Click(kNameX);
  ExpectNothingRequested();

  presenter.QueueChoice({1, 0});  // Pads > Pad
  Click(kNameX);
  EXPECT_EQ(Plugin().mPresetFade.target.load(), 0.0) << "applied behind the fade";
  renderer->Render(kApplyFrames);
  EXPECT_EQ(Strip().CurrentName(), "Pad");
  ExpectValuesOf(3);
  Click(kNextX);
  renderer->Render(kApplyFrames);
  EXPECT_EQ(Strip().CurrentName(), "Mine") << "the arrows go on from the menu's choice";
}

// The second press of a quick double click on an arrow steps again.
TEST_F(PresetStripTest, ADoubleClickOnAnArrowStepsTwice) {
  Open(kFiles);
  struct Row {
    float x;
    const char* name;
  };
  for (const Row& row : {Row{kNextX, "Gamma"}, Row{kPrevX, "Mine"}}) {
    SCOPED_TRACE(row.name);
    Click(row.x);
    g->OnMouseDblClick(row.x, kY, {});
    g->OnMouseUp(row.x, kY, {});
    renderer->Render(kApplyFrames);
    EXPECT_EQ(Strip().CurrentName(), row.name);
  }
}

// Names from the file system as they come: bytes that are no UTF-8, a line feed, a folder name
// with a control character, a name of 240 characters. Each file loads; the strip and the menu
// show one line of valid text, the menu at most 48 characters.
TEST_F(PresetStripTest, OddFileNamesShowAsOneLineOfValidTextAndLoad) {
  std::string longName;
  while (longName.size() < 240) longName += "Long name ";
  longName.resize(240);
  Open({{"User/Caf\xE9.orvl", 1, false},
        {"User/Two\nLines.orvl", 2, false},
        {("User/" + longName + ".orvl").c_str(), 3, false},
        {"User/Dir\x01Name/Pad.orvl", 4, false}});
  // In scan order: the three files in User by their bytes, then the sub-folder's.
  const std::string longShown = longName.substr(0, 47) + "\u2026";
  struct Row {
    std::string shown;
    std::string inMenu;
    int factory;
  };
  const Row rows[] = {{"Caf\uFFFD", "Caf\uFFFD", 1}, {longName, longShown, 3}, {"Two Lines", "Two Lines", 2},
                      {"Pad", "Pad", 4}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.inMenu);
    Click(kNextX);
    renderer->Render(kApplyFrames);
    EXPECT_EQ(Strip().CurrentName(), row.shown);
    ExpectValuesOf(row.factory);
  }

  presenter.QueueDismiss();
  Click(kPillX);
  EXPECT_EQ(presenter.GetShown().back().itemTexts, (std::vector<std::string>{"User", "Dir Name"}));
  const kit::IPopupMenu& menu = Strip().GetMenu();
  std::vector<std::string> items;
  for (int c = 0; c < menu.NItems(); ++c)
    for (int i = 0; i < menu.GetItem(c)->GetSubmenu()->NItems(); ++i)
      items.push_back(menu.GetItem(c)->GetSubmenu()->GetItem(i)->GetText());
  std::vector<std::string> expected;
  for (const Row& row : rows) expected.push_back(row.inMenu);
  EXPECT_EQ(items, expected);
}

// No stream runs (no-I/O mode): a chosen preset is applied at once, the strip names it and the
// editor's controls get the new values at the next idle tick.
TEST_F(PresetStripTest, WithoutAStreamTheChoiceIsAppliedAndShown) {
  struct Row {
    const char* label;
    std::vector<PresetFileSpec> files;
    std::vector<int> menuPath;
    const char* name;
    int factory;
  };
  const Row rows[] = {
      {"factory", {}, {7, 0}, "", 7},
      {"file", kFiles, {0, 2}, "Gamma", 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    Open(row.files, false);
    auto* probe = static_cast<ValueProbe*>(g->AttachControl(new ValueProbe(kReverbMix)));
    presenter.QueueChoice(row.menuPath);
    Click(kPillX);
    ExpectValuesOf(row.factory);
    ExpectNothingRequested();
    const std::string name = *row.name ? row.name : std::string(kFactoryPresets[static_cast<size_t>(row.factory)].name);
    EXPECT_EQ(Strip().CurrentName(), name);
    Plugin().OnUITimer();
    EXPECT_DOUBLE_EQ(probe->GetValue(), Plugin().GetParam(kReverbMix)->GetNormalized());
    EXPECT_NE(probe->GetValue(), 0.0);
    Plugin().DetachEditorView();
  }
}

} // namespace
} // namespace orvelle::test
