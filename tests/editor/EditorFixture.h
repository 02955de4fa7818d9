#pragma once
// A real plug-in with its editor opened headless, the way the window shell opens it: the
// callbacks make the graphics context, the view is attached, the layout builds the controls.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "core/OrvellePlugin.h"
#include "editor/EditorFrame.h"
#include "kit/graphics/IGraphics.h"
#include "kit/graphics/ScriptedMenuPresenter.h"
#include "tests/support/PluginRenderer.h"

namespace orvelle::test {

// The pixel of an opaque image surface at device pixel (x, y) as (A, R, G, B).
inline kit::IColor SurfacePixel(cairo_surface_t* s, int x, int y) {
  cairo_surface_flush(s);
  uint32_t argb = 0;
  std::memcpy(&argb, cairo_image_surface_get_data(s) + static_cast<ptrdiff_t>(y) * cairo_image_surface_get_stride(s) + x * 4, 4);
  return {static_cast<int>(argb >> 24), static_cast<int>((argb >> 16) & 0xFF), static_cast<int>((argb >> 8) & 0xFF),
          static_cast<int>(argb & 0xFF)};
}

struct EditorFixture : ::testing::Test {
  PluginRenderer renderer;
  OrvellePlugin& plugin = renderer.Plugin();
  std::unique_ptr<kit::IGraphics> g;
  kit::ScriptedMenuPresenter menus;

  void SetUp() override {
    InstallEditorCallbacks(plugin);
    g = plugin.mMakeGraphicsFunc();
    plugin.AttachEditorView(g.get());
    plugin.mLayoutFunc(g.get());
    // The shell then shows every value in its controls.
    for (int i = 0; i < plugin.NParams(); ++i)
      plugin.SendParameterValueFromDelegate(i, plugin.GetParam(i)->GetNormalized(), true);
    g->SetPopupMenuPresenter(&menus);
  }
  void TearDown() override { plugin.DetachEditorView(); }

  template <typename T>
  T* ControlAs(int index) const {
    return dynamic_cast<T*>(g->GetControl(index));
  }
  void Click(float x, float y) {
    g->OnMouseDown(x, y, {});
    g->OnMouseUp(x, y, {});
  }
  // A value set the way the host or a preset would: stored, applied, sent to the editor.
  void SetFromHost(int paramIdx, double plain) {
    renderer.Set(paramIdx, plain);
    plugin.SendParameterValueFromDelegate(paramIdx, plain, false);
  }
  // The surface pixel at window pixel (x, y) as (A, R, G, B); the surface is opaque.
  kit::IColor Pixel(int x, int y) const { return SurfacePixel(g->GetSurface(), x, y); }
};

} // namespace orvelle::test
