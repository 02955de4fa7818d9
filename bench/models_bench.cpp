// Cost of each resonator model in the voice engine with the Classic exciter, at one and at four
// voices, rendered in 64-frame host blocks with a new note every quarter second.
// Items are frames: items per second / 48000 is the speed as a multiple of real time.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/BenchRig.h"
#include "core/DenormalGuard.h"
#include "engine/VoiceEngine.h"

namespace orvelle {
namespace {

void ResonatorModel(benchmark::State& state) {
  const int model = static_cast<int>(state.range(0));
  const int voices = static_cast<int>(state.range(1));
  auto engine = std::make_unique<VoiceEngine>();
  DenormalGuard guard;
  engine->Init(bench::kBenchRate);
  engine->SetModel(model);
  engine->SetPolyphony(voices);
  engine->SetExciterMode(kExciterClassic);
  engine->SetFm(0.5f);
  for (int i = 0; i < 4; ++i) {
    engine->SetPatchValue(i, 0.5f); // the plug-in's defaults: dispersion on for String models
  }
  // Every voice ringing before the measurement starts.
  bench::RenderHostBlocks(state, *engine, voices);
}

BENCHMARK(ResonatorModel)
    ->ArgNames({"model", "voices"})
    ->ArgsProduct({{kModelModal, kModelSympathetic, kModelString, kModelFmVoice, kModelSympQuant, kModelStringReverb},
                   {1, 4}});

} // namespace
} // namespace orvelle
