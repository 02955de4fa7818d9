// Cost of the voice engine rendering each string-synth model with four chord groups, in 64-frame
// host blocks. Items are frames: items per second / 48000 is the speed as a multiple of real time.
#include <benchmark/benchmark.h>

#include <memory>

#include "core/DenormalGuard.h"
#include "engine/VoiceEngine.h"

namespace orvelle {
namespace {

void StringSynthModel(benchmark::State& state) {
  const int model = static_cast<int>(state.range(0));
  constexpr unsigned kHostBlock = 64;
  constexpr int kBlocksPerNote = 750 / 4; // a new note every quarter second at 48 kHz
  auto engine = std::make_unique<VoiceEngine>();
  DenormalGuard guard;
  engine->Init(48000.0f);
  engine->SetModel(model);
  engine->SetPolyphony(4);
  engine->SetChord(10); // Major: three voices per group, one with the double octave
  engine->SetFm(0.5f);
  float left[kHostBlock];
  float right[kHostBlock];
  // Every group sounding before the measurement starts.
  for (int g = 0; g < 4; ++g) {
    engine->NoteOn(48 + 5 * g, 1.0f);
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

BENCHMARK(StringSynthModel)->ArgName("model")->DenseRange(kModelStrSynFormant, kModelStrSynReverb2);

} // namespace
} // namespace orvelle
