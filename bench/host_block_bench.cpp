// The full host-block path of the plug-in (MIDI delivery, modulation, voices, width, delay,
// reverb, fade and output guards) in 64-frame blocks at 48 kHz, with delay and reverb mixed in.
// The axis is polyphony (0, 1, 2 = 1, 2, 4 voices). Items are frames: the rate divided by 48000
// is how many times faster than real time the path runs.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "core/OrvellePlugin.h"

namespace {

constexpr int kHostBlockFrames = 64;

void HostBlock(benchmark::State& state) {
  const auto root = std::filesystem::temp_directory_path() / "orvelle-bench";
  std::filesystem::create_directories(root);
  setenv("LOCALAPPDATA", root.c_str(), 1);

  auto plugin = std::make_unique<orvelle::OrvellePlugin>(kit::InstanceInfo{});
  plugin->OnParamReset(kit::EParamSource::kReset);
  const auto set = [&](int idx, double value) {
    plugin->GetParam(idx)->Set(value);
    plugin->OnParamChange(idx);
  };
  set(orvelle::kPolyphony, static_cast<double>(state.range(0)));
  set(orvelle::kDelayMix, 30);
  set(orvelle::kReverbMix, 30);
  plugin->SetSampleRate(48000.0);
  plugin->SetBlockSize(kHostBlockFrames);
  plugin->ResetDsp();

  double left[kHostBlockFrames], right[kHostBlockFrames];
  double* outputs[2] = {left, right};
  const int notes[4] = {57, 60, 64, 67};
  long block = 0;
  for (auto _ : state) {
    // A new note every 0.25 s keeps every voice sounding.
    if (block % 188 == 0) plugin->PushMidiFromDevice(kit::IMidiMsg::NoteOn(notes[(block / 188) % 4], 100));
    plugin->ProcessHostBlock(nullptr, outputs, kHostBlockFrames);
    benchmark::DoNotOptimize(left[0] + right[kHostBlockFrames - 1]);
    ++block;
  }
  state.SetItemsProcessed(state.iterations() * kHostBlockFrames);
}
BENCHMARK(HostBlock)->Arg(0)->Arg(1)->Arg(2);

} // namespace
