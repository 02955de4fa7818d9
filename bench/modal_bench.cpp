// Cost of the modal bank by polyphony, as the section runs it: 24-sample blocks, each voice's
// resolution shrinking with the voice count so the total mode count stays about the same.
// Items are frames, so items per second divided by 48000 is the multiple of real time.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/DenormalGuard.h"
#include "engine/modal/ModalResonator.h"

namespace {

using orvelle::ModalResonator;

constexpr int kBlock = 24;

void BM_ModalBank(benchmark::State& state) {
  orvelle::DenormalGuard guard; // as the audio block does
  const int polyphony = static_cast<int>(state.range(0));
  std::vector<ModalResonator> voices(polyphony);
  for (int v = 0; v < polyphony; ++v) {
    ModalResonator& r = voices[v];
    for (orvelle::StateVariableFilter& mode : r.mModes) {
      mode = {0.03142751f, 0.01f, 0.9986998f, 0.0f, 0.0f};
    }
    r.mFrequency = 0.0025f * static_cast<float>(v + 1); // 120 Hz and up: every mode in range
    r.mStructure = 0.4f;
    r.mBrightness = 0.5f;
    r.mPosition = 0.3f;
    r.mDamping = 0.6f;
    r.mResolution = (64 / polyphony - 4) / 2 * 2;
  }
  float in[kBlock] = {1.0f};
  float main[kBlock];
  float aux[kBlock];
  for (auto _ : state) {
    for (ModalResonator& r : voices) {
      r.Process(in, main, aux, kBlock);
      benchmark::DoNotOptimize(main);
      benchmark::DoNotOptimize(aux);
    }
    in[0] = 0.0f;
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_ModalBank)->ArgName("polyphony")->Arg(1)->Arg(2)->Arg(4);

} // namespace
