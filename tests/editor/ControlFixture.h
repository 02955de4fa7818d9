#pragma once
// A bare graphics context with the real plug-in as delegate and open editor, the editor's fonts
// and a scripted menu presenter: controls are attached one by one and driven through the
// context's event calls.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <cstdlib>

#include "editor/EditorTypes.h"
#include "kit/graphics/IGraphics.h"
#include "kit/graphics/ScriptedMenuPresenter.h"
#include "resources/EmbeddedFonts.h"
#include "tests/support/PluginRenderer.h"

namespace orvelle::test {

struct ControlFixture : ::testing::Test {
  PluginRenderer renderer;
  OrvellePlugin& plugin = renderer.Plugin();
  kit::IGraphics g{renderer.Plugin(), 900, 640};
  kit::ScriptedMenuPresenter menus;

  void SetUp() override {
    g.LoadFont(kFontRoboto, resources::kRobotoRegularTtf, resources::kRobotoRegularTtfSize);
    g.LoadFont(kFontMono, resources::kJetBrainsMonoRegularTtf, resources::kJetBrainsMonoRegularTtfSize);
    g.SetPopupMenuPresenter(&menus);
    g.EnableMouseOver(true);
    plugin.AttachEditorView(&g);
  }
  void TearDown() override { plugin.DetachEditorView(); }

  template <typename T> T* Attach(T* control) { return static_cast<T*>(g.AttachControl(control)); }

  // A value from outside the editor (a preset, the host): stored, then shown by the controls.
  void SetParam(int paramIdx, double plain) {
    renderer.Set(paramIdx, plain);
    plugin.SendParameterValueFromDelegate(paramIdx, plugin.GetParam(paramIdx)->GetNormalized(), true);
  }
  double Param(int paramIdx) const { return renderer.Value(paramIdx); }

  // A press at (x, y), a vertical move by dy (negative is up) and the release.
  void Drag(float x, float y, float dy, const kit::IMouseMod& mod = {}) {
    g.OnMouseDown(x, y, mod);
    g.OnMouseDrag(x, y + dy, mod);
    g.OnMouseUp(x, y + dy, mod);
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
  // What a pixel of colour c looks like over background bg when composited at opacity.
  static kit::IColor Over(const kit::IColor& bg, const kit::IColor& c, float opacity) {
    auto mix = [&](int b, int v) { return static_cast<int>(b + (v - b) * opacity + 0.5f); };
    return {255, mix(bg.R, c.R), mix(bg.G, c.G), mix(bg.B, c.B)};
  }
};

} // namespace orvelle::test
