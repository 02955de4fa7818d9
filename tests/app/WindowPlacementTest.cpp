// The main window is centred on the work area and never larger than it; the About text.

#include "app/AboutText.h"
#include "app/WindowPlacement.h"

#include <gtest/gtest.h>

namespace orvelle::test {
namespace {

// Each row's expected origin is the work-area origin plus half the spare room, truncated. Full HD:
// (1920−900)/2 = 510 and (1040−665)/2 = 187.5 gives 187. The second monitor: 1920 + 190 = 2110 and
// 32 + 163 = 195. A work area smaller than the window clamps the size to the area and puts it at
// the area's origin.
TEST(WindowPlacement, CentresOnWorkAreaAndFitsInside) {
  struct Row {
    const char* label;
    WindowRect work;
    int width, height;
    WindowRect expected;
  };
  const Row rows[] = {
    {"full HD", {0, 0, 1920, 1040}, 900, 665, {510, 187, 900, 665}},
    {"second monitor with panel", {1920, 32, 1280, 992}, 900, 665, {2110, 195, 900, 665}},
    {"odd remainder truncates", {0, 0, 901, 666}, 900, 665, {0, 0, 900, 665}},
    {"smaller than the window", {10, 20, 800, 600}, 900, 665, {10, 20, 800, 600}},
    {"narrower only", {0, 0, 640, 1000}, 900, 665, {0, 167, 640, 665}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    // The label from SCOPED_TRACE names the failing row in the test output.
    EXPECT_EQ(PlaceOnWorkArea(row.work, row.width, row.height), row.expected);
  }
}

TEST(AboutText, NamesMakerVersionAndBuildDate) {
  kit::PluginConfig config;
  config.productName = "Orvelle";
  config.makerName = "Brelloway";
  // The expected text reads this packed value as 1.0.8: the upper 16 bits give 1, the next byte 0
  // and the low byte 8.
  config.version = 0x00010008;
  // The build date is in __DATE__ form, with the day padded by a space. The expected year is that
  // date's year.
  EXPECT_EQ(AboutText(config, "Mar  7 2026"), "Orvelle 1.0.8 by Brelloway, 2026\nBuilt on Mar  7 2026");
}

} // namespace
} // namespace orvelle::test
