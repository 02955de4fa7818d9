// Opening and closing the editor: the view is attached before the layout runs, as the editor
// tests open it, and closing detaches it.
#include <gtest/gtest.h>

#include <memory>

#include "app/EditorSession.h"
#include "editor/EditorFrame.h"
#include "tests/support/PluginRenderer.h"

namespace orvelle::test {
namespace {

TEST(EditorSession, TheLayoutRunsWithTheViewAttached) {
  PluginRenderer renderer;
  OrvellePlugin& plugin = renderer.Plugin();
  InstallEditorCallbacks(plugin);
  const auto layout = plugin.mLayoutFunc;
  const kit::IEditorView* viewDuringLayout = nullptr;
  plugin.mLayoutFunc = [&](kit::IGraphics* graphics) {
    viewDuringLayout = plugin.GetEditorView();
    layout(graphics);
  };

  std::unique_ptr<kit::IGraphics> graphics = OpenEditor(plugin);
  ASSERT_NE(graphics, nullptr);
  EXPECT_EQ(viewDuringLayout, graphics.get());
  EXPECT_GT(graphics->NControls(), 0);
  CloseEditor(plugin, graphics);
  EXPECT_FALSE(plugin.HasEditor());
  EXPECT_EQ(graphics, nullptr);
}

} // namespace
} // namespace orvelle::test
