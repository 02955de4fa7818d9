// The preset strip in the running application, driven through its window on a private X server:
// a quick double click on the next arrow moves two presets, and preset files with odd names
// (bytes that are no UTF-8, a line feed, a folder name with a control character, a name of 240
// characters) load and show in the strip and its menu without a word on standard error.

#include "tests/app/HostFixtures.h"
#include "tests/app/ProcessHarness.h"
#include "tests/app/XWindowDriver.h"
#include "tests/support/FactoryPresetFile.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace orvelle::test {
namespace {

namespace fs = std::filesystem;

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// A preset file holding the state of a factory preset.
void WritePreset(const fs::path& path, int factory) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << FactoryPresetFileBytes(factory);
}

TEST(PresetStripInTheApplication, ADoubleClickMovesTwoAndOddNamesShowQuietly) {
  XServer x;
  ASSERT_TRUE(x.Ready()) << "Xvfb did not start";
  const std::string root = FreshFolder("preset-strip-app");
  const fs::path user = root + "/data/Brelloway/Orvelle/Presets/User";
  std::string longName;
  while (longName.size() < 240) longName += "Long name ";
  longName.resize(240);
  WritePreset(user / "Caf\xE9.orvl", 1);
  WritePreset(user / "Two\nLines.orvl", 2);
  WritePreset(user / (longName + ".orvl"), 3);
  WritePreset(user / "Dir\x01Name" / "Pad.orvl", 4);
  const ShortTempFolder runtime;
  AppProcess app({AppPath(), "--no-io"}, IsolatedEnv(root, runtime.Path(), x.Display()));
  XWindowDriver window(x.Display());
  ASSERT_TRUE(window.Find("OrvelleApp"));
  Sleep(300);

  // The name as the strip shows it after each single press of the next arrow, a double-click
  // time apart: the four files in turn. A loaded machine may take a while to show each.
  const auto name = [&] { return window.Pixels(120, 10, 240, 20); };
  const auto waitFor = [&](const auto& shows) {
    for (int i = 0; i < 100 && !shows(name()); ++i) Sleep(30);
  };
  const float nextX = 107.f, y = 20.f;
  std::vector<std::vector<unsigned long>> shown = {name()};  // "Default"
  for (int i = 0; i < 4; ++i) {
    window.Click(nextX, y);
    waitFor([&](const auto& now) { return now != shown.back(); });
    Sleep(600);
    shown.push_back(name());
  }
  for (size_t i = 1; i < shown.size(); ++i)
    for (size_t j = 0; j < i; ++j) EXPECT_NE(shown[i], shown[j]) << "names " << i << " and " << j;
  // From the last file a double click wraps to the first and moves on to the second.
  window.DoubleClick(nextX, y);
  waitFor([&](const auto& now) { return now == shown[2]; });
  EXPECT_EQ(name(), shown[2]) << "two presets on";

  // The menu's submenu of the user folder stays narrow with the long name in it.
  window.Click(70.f, y);  // the "PRESET" pill
  int menuWidth = 0;
  for (int i = 0; i < 100 && menuWidth == 0; ++i, Sleep(30)) menuWidth = window.WidestPopupWidth();
  ASSERT_GT(menuWidth, 0) << "the menu is open";
  Sleep(200);  // and holds the keyboard
  window.Key(XK_Down);
  window.Key(XK_Right);
  int widest = menuWidth;
  for (int i = 0; i < 100 && widest == menuWidth; ++i, Sleep(30)) widest = window.WidestPopupWidth();
  EXPECT_GT(widest, menuWidth) << "the submenu is open";
  EXPECT_LT(widest, 640) << "half the screen";
  window.Key(XK_Escape);
  window.Key(XK_Escape);
  Sleep(200);

  app.Signal(SIGTERM);
  const ProcessResult r = app.Wait(10000);
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.errors, "");
}

} // namespace
} // namespace orvelle::test
