// Cost of the MOD view while it animates: the panel and the LFO previews redraw at every frame
// of the frame clock while the audio thread moves the phases, and the editor's timer hands the
// modulation sums to the knobs. Items are frames at 60 fps; the share of one core is
// 60 × the time per frame (the budget is 3 %, 0.5 ms per frame).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "core/OrvellePlugin.h"
#include "core/modulation/ModTypes.h"
#include "editor/EditorFrame.h"
#include "kit/graphics/IGraphics.h"

namespace {

using namespace orvelle;

// The editor as the shell opens it, with the MOD view shown and the given slots on an LFO.
struct ModViewEditor {
  explicit ModViewEditor(int lfoSlots) {
    const auto root = std::filesystem::temp_directory_path() / "orvelle-mod-view-bench";
    std::filesystem::create_directories(root);
    setenv("LOCALAPPDATA", root.c_str(), 1);  // the preset scan must not touch the user's folders
    plugin = std::make_unique<OrvellePlugin>(kit::InstanceInfo{});
    InstallEditorCallbacks(*plugin);
    graphics = plugin->mMakeGraphicsFunc();
    plugin->AttachEditorView(graphics.get());
    plugin->mLayoutFunc(graphics.get());
    for (int s = 0; s < lfoSlots; ++s) {
      Set(ModSlotParam(s, kModSlotSource), kModSourceLFO);
      Set(ModSlotParam(s, kModSlotDest), kBrightness);
      Set(ModSlotParam(s, kModSlotAmount), 0.5);
    }
    graphics->DrawAll();  // the tab bar has hit areas once drawn
    graphics->OnMouseDown(814, 20, {});
    graphics->OnMouseUp(814, 20, {});
    graphics->DrawAll();
  }
  ~ModViewEditor() { plugin->DetachEditorView(); }
  void Set(int paramIdx, double value) {
    plugin->GetParam(paramIdx)->Set(value);
    plugin->OnParamChange(paramIdx);
    plugin->SendParameterValueFromDelegate(paramIdx, value, false);
  }
  std::unique_ptr<OrvellePlugin> plugin;
  std::unique_ptr<kit::IGraphics> graphics;
};

// One frame clock tick with moved LFO phases and modulation sums; the 20 ms timer runs on every
// third or so frame (50 of 60 per second), here on each, which over-counts it slightly.
void BM_ModViewAnimatingFrame(benchmark::State& state) {
  ModViewEditor editor(static_cast<int>(state.range(0)));
  kit::IGraphics& g = *editor.graphics;
  double now = 0.0;
  float phase = 0.f;
  for (auto _ : state) {
    phase += 1.f / 60.f;
    if (phase >= 1.f) phase -= 1.f;
    for (auto& p : editor.plugin->mLFOPhases) p.store(phase, std::memory_order_relaxed);
    editor.plugin->mModDisplayValues[1].store(phase - 0.5f, std::memory_order_relaxed);
    editor.plugin->IdleUpdate();
    now += 1000.0 / 60.0;
    benchmark::DoNotOptimize(g.OnFrameTick(now));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ModViewAnimatingFrame)->Arg(0)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond);

} // namespace
