#pragma once
// A bare graphics context with the real plug-in as delegate and the editor's fonts, for tests
// of single controls driven through the context's event dispatch.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <cstdlib>

#include "editor/EditorTypes.h"
#include "kit/graphics/IGraphics.h"
#include "resources/EmbeddedFonts.h"
#include "tests/support/PluginRenderer.h"

namespace orvelle::test {

struct ControlFixture : ::testing::Test {
  PluginRenderer renderer;
  kit::IGraphics g{renderer.Plugin(), 900, 640};

  void SetUp() override {
    g.LoadFont(kFontRoboto, resources::kRobotoRegularTtf, resources::kRobotoRegularTtfSize);
    g.LoadFont(kFontMono, resources::kJetBrainsMonoRegularTtf, resources::kJetBrainsMonoRegularTtfSize);
  }
  void Click(float x, float y) {
    g.OnMouseDown(x, y, {});
    g.OnMouseUp(x, y, {});
  }
  kit::IColor Pixel(int x, int y) {
    cairo_surface_t* s = g.GetSurface();
    cairo_surface_flush(s);
    const auto* p = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) +
                                                      static_cast<ptrdiff_t>(y) * cairo_image_surface_get_stride(s)) + x;
    return {static_cast<int>(*p >> 24), static_cast<int>((*p >> 16) & 0xFF), static_cast<int>((*p >> 8) & 0xFF),
            static_cast<int>(*p & 0xFF)};
  }
  static bool Near(const kit::IColor& a, const kit::IColor& b, int tol) {
    return std::abs(a.R - b.R) <= tol && std::abs(a.G - b.G) <= tol && std::abs(a.B - b.B) <= tol;
  }
};

} // namespace orvelle::test
