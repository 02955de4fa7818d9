// The screenshot: the editor written as an opaque RGBA PNG of its window size, and every way
// the capture can fail reported as failure.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "app/WindowCapture.h"
#include "editor/EditorColors.h"
#include "editor/EditorFrame.h"
#include "tests/support/PluginRenderer.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace orvelle::test {
namespace {

// Each test gets editor graphics made and laid out through the plugin callbacks, plus a folder
// named by pid, so concurrent test processes don't collide.
struct CaptureFixture : ::testing::Test {
  PluginRenderer renderer;
  std::unique_ptr<kit::IGraphics> g;
  std::filesystem::path dir;

  void SetUp() override {
    InstallEditorCallbacks(renderer.Plugin());
    g = renderer.Plugin().mMakeGraphicsFunc();
    renderer.Plugin().mLayoutFunc(g.get());
    dir = std::filesystem::temp_directory_path() / ("orvelle-capture-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
};

std::vector<unsigned char> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(CaptureFixture, WritesAnOpaqueRgbaPngOfTheWindowSize) {
  const std::filesystem::path path = dir / "shot.png";
  ASSERT_TRUE(CaptureWindowPng(g.get(), path.c_str()));
  const std::vector<unsigned char> bytes = ReadFile(path);
  // More than 33 bytes means the signature and the whole IHDR chunk are present, so bytes 24 and
  // 25 can be read.
  ASSERT_GT(bytes.size(), 33u);
  // IHDR: 8 bits per channel, colour type 6 (RGBA).
  EXPECT_EQ(bytes[24], 8);
  EXPECT_EQ(bytes[25], 6);

  int w = 0, h = 0, channels = 0;
  // Decoding always yields 4 channels, but channels reports the file's own count, so expecting 4
  // checks that the file itself is RGBA.
  unsigned char* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(w, 900);
  EXPECT_EQ(h, 640);
  EXPECT_EQ(channels, 4);
  size_t opaque = 0;
  // Counts pixels whose alpha byte is 255; all w*h must be opaque.
  for (size_t i = 0; i < static_cast<size_t>(w) * static_cast<size_t>(h); ++i) opaque += pixels[i * 4 + 3] == 255;
  EXPECT_EQ(opaque, static_cast<size_t>(w) * static_cast<size_t>(h));

  struct Probe {
    const char* label;
    int x, y;
    kit::IColor color;
  };
  const Probe probes[] = {
      {"background", 450, 556, kEditorColors.background},
      {"header", 300, 20, kEditorColors.headerBand},
      {"tab underline", 654, 37, kEditorColors.accent},
  };
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.label);
    // The offset is (y*w + x)*4; for the background probe, (556*900 + 450)*4 = 2003400.
    const unsigned char* px = pixels + (static_cast<size_t>(p.y) * static_cast<size_t>(w) + static_cast<size_t>(p.x)) * 4;
    // IColor takes alpha first, so the stored RGBA bytes are reordered to compare.
    EXPECT_EQ(kit::IColor(px[3], px[0], px[1], px[2]), p.color);
  }
  stbi_image_free(pixels);
}

TEST_F(CaptureFixture, ScaledWindowsAreCapturedAtTheirSize) {
  // At scale 0.8 the 900x640 window is 720x512, and the PNG must follow the scaled size.
  g->Resize(900, 640, 0.8f);
  const std::filesystem::path path = dir / "small.png";
  ASSERT_TRUE(CaptureWindowPng(g.get(), path.c_str()));
  int w = 0, h = 0, channels = 0;
  ASSERT_TRUE(stbi_info(path.c_str(), &w, &h, &channels));
  EXPECT_EQ(w, 720);
  EXPECT_EQ(h, 512);
}

TEST_F(CaptureFixture, FailuresAreReportedAndLeaveNoFile) {
  const std::filesystem::path missingFolder = dir / "no-such-folder" / "shot.png";
  struct Row {
    const char* label;
    kit::IGraphics* graphics;
    const char* path;
    const char* reason;
  };
  // Missing inputs give fixed texts; file failures give the system's error text.
  const Row rows[] = {
      {"no editor", nullptr, "x.png", "there is no editor to capture"},
      {"no path", g.get(), nullptr, "no file name was given"},
      {"empty path", g.get(), "", "no file name was given"},
      {"folder that does not exist", g.get(), missingFolder.c_str(), "No such file or directory"},
      {"a folder", g.get(), dir.c_str(), "Is a directory"},
      {"device that is always full", g.get(), "/dev/full", "No space left on device"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    std::string reason;
    EXPECT_FALSE(CaptureWindowPng(row.graphics, row.path, &reason));
    EXPECT_EQ(reason, row.reason);
  }
  // A failed write leaves no file behind, yet an existing path such as /dev/full is not removed.
  EXPECT_FALSE(std::filesystem::exists(missingFolder));
  EXPECT_TRUE(std::filesystem::exists("/dev/full")) << "a device is never removed";
}

} // namespace
} // namespace orvelle::test
