// Cost of the reverb unit in Cloudy mode at 48 kHz, in 64-frame host blocks as the effects section
// runs it.
// Items are frames, so items per second / 48000 is the speed as a multiple of real time.
#include "bench/BenchRig.h"
#include "core/DenormalGuard.h"
#include "params/ParamTypes.h"
#include "effects/reverb/ReverbUnit.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace orvelle;

constexpr int kFrames = 4096;

void BM_ReverbUnitCloudy(benchmark::State& state) {
  DenormalGuard guard;
  auto unit = std::make_unique<ReverbUnit>();
  unit->Init(bench::kBenchRate);
  // The parameter table's defaults, with the mix up and the tone stage on.
  const std::pair<int, double> settings[] = {
      {kReverbSize, 0.4},  {kReverbDamping, 0.5},    {kReverbPreDelay, 20.0}, {kReverbTone, -30.0},
      {kReverbWidth, 0.8}, {kReverbModulation, 0.25}, {kReverbMix, 30.0},      {kReverbMode, kReverbCloudy},
      {kReverbShimmer, 0.5}, {kReverbFreeze, 0.0}};
  for (const auto& [param, value] : settings) {
    unit->SetParam(param, value);
  }

  const std::vector<float> input = bench::Noise(kFrames);

  for (auto _ : state) {
    for (int block = 0; block < kFrames; block += bench::kHostBlock) {
      float left[bench::kHostBlock];
      float right[bench::kHostBlock];
      for (int i = 0; i < bench::kHostBlock; ++i) {
        left[i] = input[block + i];
        right[i] = input[kFrames - 1 - block - i];
      }
      unit->Process(left, right, bench::kHostBlock);
      benchmark::DoNotOptimize(left);
      benchmark::DoNotOptimize(right);
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kFrames);
}
BENCHMARK(BM_ReverbUnitCloudy);

} // namespace
