// Cost of the voice engine rendering each string-synth model with four chord groups, in 64-frame
// host blocks. Items are frames: items per second / 48000 is the speed as a multiple of real time.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/BenchRig.h"
#include "core/DenormalGuard.h"
#include "engine/VoiceEngine.h"

namespace orvelle {
namespace {

void StringSynthModel(benchmark::State& state) {
  const int model = static_cast<int>(state.range(0));
  auto engine = std::make_unique<VoiceEngine>();
  DenormalGuard guard;
  engine->Init(bench::kBenchRate);
  engine->SetModel(model);
  engine->SetPolyphony(4);
  engine->SetChord(10); // Major: three voices per group, one with the double octave
  engine->SetFm(0.5f);
  bench::RenderHostBlocks(state, *engine, 4); // every group sounding before the measurement
}

BENCHMARK(StringSynthModel)->ArgName("model")->DenseRange(kModelStrSynFormant, kModelStrSynReverb2);

} // namespace
} // namespace orvelle
