// Cost of drawing the editor with the whole MAIN view: a full frame (every control, as after
// opening or a view switch), typical dirty frames (a lit key; one knob being dragged) and the
// idle editor. Items are frames: 1 / (items per second) is the time per frame; at 60 fps the
// budget is 16.7 ms. The idle benchmark's items are seconds of the editor's clocks: its items per
// second are a multiple of real time, and 100 over that is the percent of one core it takes.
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
    plugin->AttachEditorView(graphics.get());
    plugin->mLayoutFunc(graphics.get());
    for (int i = 0; i < plugin->NParams(); ++i)
      plugin->SendParameterValueFromDelegate(i, plugin->GetParam(i)->GetNormalized(), true);
  }
  ~OpenEditor() { plugin->DetachEditorView(); }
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

// The Damping knob is dragged by a pixel at every frame: its value, the parameter hooks and the
// knob's redraw.
void BM_EditorKnobDragFrame(benchmark::State& state) {
  OpenEditor editor;
  kit::IGraphics& g = *editor.graphics;
  g.DrawAll();
  constexpr float kX = 450.f;  // the Damping knob, 404..496 × 359..544
  float y = 450.f;
  g.OnMouseDown(kX, y, {});
  double now = 0.0;
  int frame = 0;
  for (auto _ : state) {
    y += (frame++ / 30) % 2 == 0 ? -1.f : 1.f;  // half a second up, half a second down
    g.OnMouseDrag(kX, y, {});
    now += 1000.0 / 60.0;
    benchmark::DoNotOptimize(g.OnFrameTick(now));
  }
  g.OnMouseUp(kX, y, {});
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EditorKnobDragFrame)->Unit(benchmark::kMillisecond);

// One second of an idle editor (no mouse, no notes): 60 frame ticks and 50 UI timer ticks.
void BM_EditorIdleSecond(benchmark::State& state) {
  OpenEditor editor;
  kit::IGraphics& g = *editor.graphics;
  g.DrawAll();
  double now = 0.0;
  for (auto _ : state) {
    for (int tick = 0; tick < 60; ++tick) {
      now += 1000.0 / 60.0;
      benchmark::DoNotOptimize(g.OnFrameTick(now));
      if (tick % 6 != 5) editor.plugin->OnUITimer();  // 50 of 60
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EditorIdleSecond)->Unit(benchmark::kMillisecond);

} // namespace
