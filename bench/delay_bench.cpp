// Cost of the stereo delay per routing at 48 kHz, frame by frame as the effects section runs it.
// Items are frames, so items per second / 48000 is the speed as a multiple of real time.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/BenchRig.h"
#include "core/DenormalGuard.h"
#include "params/ParamTypes.h"
#include "effects/FXSection.h"

namespace {

using namespace orvelle;

constexpr int kFrames = 4096;

void BM_StereoDelay(benchmark::State& state) {
  DenormalGuard guard;
  auto fx = std::make_unique<FXSection>();
  fx->Init(bench::kBenchRate);
  // Unlinked times, feedback and saturation on, so every stage and line of the routing works.
  fx->SetDelayLink(0.0);
  fx->SetDelayTimeL(375.0);
  fx->SetDelayTimeR(290.0);
  fx->SetDelayFeedback(60.0);
  fx->SetDelayTone(-10.0);
  fx->Delay().SetDrive(20.0);
  fx->Delay().SetMode(static_cast<double>(state.range(0)));
  fx->ResetDelay();

  const std::vector<float> noise = bench::Noise(kFrames);
  const std::vector<double> input(noise.begin(), noise.end());

  for (auto _ : state) {
    for (int i = 0; i < kFrames; ++i) {
      const DelayFrame y = fx->Delay().Process(input[static_cast<size_t>(i)], -input[static_cast<size_t>(i)]);
      benchmark::DoNotOptimize(y);
    }
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_StereoDelay)->Arg(kDelayDual)->Arg(kDelayPingPong)->Arg(kDelaySingle)->Arg(kDelayCascade);

} // namespace
