// Cost of each reverb mode at 48 kHz, in 64-frame host blocks as the effects section runs the
// reverb unit, and of Misty's costliest 64-frame host blocks. Items are frames, so items per second / 48000 is
// the speed as a multiple of real time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "bench/BenchRig.h"
#include "core/DenormalGuard.h"
#include "params/ParamTypes.h"
#include "effects/reverb/MistyReverb.h"
#include "effects/reverb/ReverbUnit.h"

namespace {

using namespace orvelle;

using bench::kHostBlock;
using bench::Noise;

constexpr int kFrames = 4096;

// Settings that keep every stage of each mode busy: modulation and shimmer on, tone stage on.
void BM_ReverbMode(benchmark::State& state) {
  DenormalGuard guard;
  auto unit = std::make_unique<ReverbUnit>();
  const std::pair<int, double> settings[] = {
      {kReverbSize, 0.6},      {kReverbDamping, 0.4}, {kReverbPreDelay, 20.0}, {kReverbTone, -30.0},
      {kReverbWidth, 0.8},     {kReverbModulation, 0.5}, {kReverbMix, 30.0},
      {kReverbMode, static_cast<double>(state.range(0))}, {kReverbShimmer, 1.0}, {kReverbFreeze, 0.0}};
  for (const auto& [param, value] : settings) {
    unit->SetParam(param, value);
  }
  unit->Init(bench::kBenchRate);
  const std::vector<float> input = Noise(kFrames);
  for (auto _ : state) {
    for (int block = 0; block < kFrames; block += kHostBlock) {
      float left[kHostBlock];
      float right[kHostBlock];
      for (int i = 0; i < kHostBlock; ++i) {
        left[i] = input[static_cast<size_t>(block + i)];
        right[i] = -left[i];
      }
      unit->Process(left, right, kHostBlock);
      benchmark::DoNotOptimize(left);
      benchmark::DoNotOptimize(right);
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kFrames);
}
BENCHMARK(BM_ReverbMode)->Arg(kReverbMisty)->Arg(kReverbCloudy)->Arg(kReverbStormy);

// Misty alone in steady use, block after block of 64 frames: its mean and costliest block. It
// renders 128 frames at a time, half of the render in each of two successive host blocks.
void BM_MistyHostBlocks(benchmark::State& state) {
  DenormalGuard guard;
  auto misty = std::make_unique<MistyReverb>();
  misty->Init(bench::kBenchRate);
  misty->SetInputGain(0.25f);
  const std::vector<float> noise = Noise(kHostBlock);
  std::vector<float> left(kHostBlock), right(kHostBlock);
  bench::TimeHostBlocks(state, [&] {
    left = noise;
    right = noise;
    misty->Process(left.data(), right.data(), kHostBlock);
    benchmark::DoNotOptimize(left.data());
  });
}
BENCHMARK(BM_MistyHostBlocks);

// Misty's dearest 64-frame host blocks, timed alone: arg 0 is the block whose last frame renders
// a 128-frame block that starts a fade (new delay lengths for every line, crossfaded reads); arg 1
// is the block in which the mode switches to Misty (its reset clears every line).
void BM_MistyCostliestHostBlock(benchmark::State& state) {
  DenormalGuard guard;
  const bool reset = state.range(0) == 1;
  auto misty = std::make_unique<MistyReverb>();
  misty->Init(bench::kBenchRate);
  misty->SetInputGain(0.25f);
  std::vector<float> left = Noise(MistyReverb::kBlockFrames), right = left;
  bool larger = false;
  for (auto _ : state) {
    // Untimed: let any fade end, then stop half a block short of the next render.
    for (int i = 0; i < 10; ++i) {
      misty->Process(left.data(), right.data(), MistyReverb::kBlockFrames);
    }
    misty->Process(left.data(), right.data(), kHostBlock);
    larger = !larger;
    misty->Core().mRoomSizeMs.mValue = larger ? 190.0 : 40.0;

    const auto start = std::chrono::steady_clock::now();
    if (reset) {
      misty->Reset();
    }
    misty->Process(left.data(), right.data(), kHostBlock);
    const auto stop = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(left.data());
    state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kHostBlock);
}
BENCHMARK(BM_MistyCostliestHostBlock)->Arg(0)->Arg(1)->UseManualTime();

} // namespace
