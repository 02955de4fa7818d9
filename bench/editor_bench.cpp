// Cost of drawing the editor: a full frame (every control, as after opening or a view switch)
// and a typical dirty frame (the header tabs that redraw at every tick plus one lit key).
// Items are frames: 1 / (items per second) is the time per frame; at 60 fps the budget is
// 16.7 ms.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "core/OrvellePlugin.h"
#include "editor/EditorFrame.h"
#include "kit/graphics/IGraphics.h"

namespace {

using namespace orvelle;

struct OpenEditor {
  OpenEditor() {
    // The plug-in's preset scan must not touch the user's folders.
    const auto root = std::filesystem::temp_directory_path() / "orvelle-editor-bench";
    std::filesystem::create_directories(root);
    setenv("LOCALAPPDATA", root.c_str(), 1);
    plugin = std::make_unique<OrvellePlugin>(kit::InstanceInfo{});
    InstallEditorCallbacks(*plugin);
    graphics = plugin->mMakeGraphicsFunc();
    plugin->mLayoutFunc(graphics.get());
  }
  std::unique_ptr<OrvellePlugin> plugin;
  std::unique_ptr<kit::IGraphics> graphics;
};

void BM_EditorFullFrame(benchmark::State& state) {
  OpenEditor editor;
  editor.graphics->Resize(900, 640, static_cast<float>(state.range(0)) / 100.f);
  for (auto _ : state) {
    editor.graphics->DrawAll();
    benchmark::DoNotOptimize(editor.graphics->GetSurface());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EditorFullFrame)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_EditorDirtyFrame(benchmark::State& state) {
  OpenEditor editor;
  kit::IGraphics& g = *editor.graphics;
  g.DrawAll();
  double now = 0.0;
  bool down = false;
  for (auto _ : state) {
    // A key of the computer keyboard goes down or up at every frame.
    down = !down;
    if (down) g.OnKeyDown(450, 300, {'A'});
    else g.OnKeyUp(450, 300, {'A'});
    now += 1000.0 / 60.0;
    benchmark::DoNotOptimize(g.OnFrameTick(now));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EditorDirtyFrame)->Unit(benchmark::kMillisecond);

} // namespace
