// Cost of the stereo delay per routing at 48 kHz, frame by frame as the effects section runs it.
// Items are frames, so items per second / 48000 is the speed as a multiple of real time.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "core/DenormalGuard.h"
#include "core/ParamTypes.h"
#include "effects/FXSection.h"

namespace {

using namespace orvelle;

constexpr int kFrames = 4096;

void BM_StereoDelay(benchmark::State& state) {
  DenormalGuard guard;
  auto fx = std::make_unique<FXSection>();
  fx->Init(48000.0f);
  // Unlinked times, feedback and saturation on, so every stage and line of the routing works.
  fx->SetDelayLink(0.0);
  fx->SetDelayTimeL(375.0);
  fx->SetDelayTimeR(290.0);
  fx->SetDelayFeedback(60.0);
  fx->SetDelayTone(-10.0);
  fx->Delay().SetDrive(20.0);
  fx->Delay().SetMode(static_cast<double>(state.range(0)));
  fx->ResetDelay();

  std::vector<double> input(kFrames);
  uint32_t seed = 1;
  for (double& x : input) {
    seed = seed * 1664525u + 1013904223u;
    x = static_cast<double>(seed >> 8) * 0x1p-24 - 0.5;
  }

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
