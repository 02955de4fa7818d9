// Cost of each resonator model in the voice engine with the Classic exciter, at one and at four
// voices, rendered in 64-frame host blocks with a new note every quarter second.
// Items are frames: items per second / 48000 is the speed as a multiple of real time.
#include <benchmark/benchmark.h>

#include <memory>

#include "core/DenormalGuard.h"
#include "engine/VoiceEngine.h"

namespace orvelle {
namespace {

void ResonatorModel(benchmark::State& state) {
  const int model = static_cast<int>(state.range(0));
  const int voices = static_cast<int>(state.range(1));
  constexpr unsigned kHostBlock = 64;
  constexpr int kBlocksPerNote = 750 / 4; // a new note every quarter second at 48 kHz
  auto engine = std::make_unique<VoiceEngine>();
  DenormalGuard guard;
  engine->Init(48000.0f);
  engine->SetModel(model);
  engine->SetPolyphony(voices);
  engine->SetExciterMode(kExciterClassic);
  engine->SetFm(0.5f);
  for (int i = 0; i < 4; ++i) {
    engine->SetPatchValue(i, 0.5f); // the plug-in's defaults: dispersion on for String models
  }
  float left[kHostBlock];
  float right[kHostBlock];
  // Every voice ringing before the measurement starts.
  for (int v = 0; v < voices; ++v) {
    engine->NoteOn(48 + 5 * v, 1.0f);
  }
  engine->Render(nullptr, left, right, kHostBlock);

  int block = 0;
  for (auto _ : state) {
    if (++block % kBlocksPerNote == 0) {
      engine->NoteOn(48 + (block / kBlocksPerNote) % 24, 1.0f);
    }
    engine->Render(nullptr, left, right, kHostBlock);
    benchmark::DoNotOptimize(left);
    benchmark::DoNotOptimize(right);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kHostBlock);
}

BENCHMARK(ResonatorModel)
    ->ArgNames({"model", "voices"})
    ->ArgsProduct({{kModelModal, kModelSympathetic, kModelString, kModelFmVoice, kModelSympQuant, kModelStringReverb},
                   {1, 4}});

} // namespace
} // namespace orvelle
