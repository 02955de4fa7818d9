// Cost of the voice engine rendering the Modal model in 64-frame host blocks, by polyphony.
// Items are frames: items per second / 48000 is the speed as a multiple of real time.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/BenchRig.h"
#include "core/DenormalGuard.h"
#include "engine/VoiceEngine.h"

namespace orvelle {
namespace {

void VoiceEngineModal(benchmark::State& state) {
  const int voices = static_cast<int>(state.range(0));
  auto engine = std::make_unique<VoiceEngine>();
  DenormalGuard guard;
  engine->Init(bench::kBenchRate);
  engine->SetModel(kModelModal);
  engine->SetPolyphony(voices);
  engine->SetFm(0.5f);
  bench::RenderHostBlocks(state, *engine, voices); // every voice ringing before the measurement
}

BENCHMARK(VoiceEngineModal)->ArgName("voices")->Arg(1)->Arg(4);

} // namespace
} // namespace orvelle
