// Cost of the modulation matrix per frame, alone and inside a full host block, with 0 to 5
// active slots. Items are frames: the rate reads as a multiple of real time.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/BenchRig.h"

#include "core/OrvellePlugin.h"
#include "core/modulation/ModMatrix.h"

namespace {

using namespace orvelle;

constexpr int kBlockFrames = 64;

// Slot k's settings when active: every source kind, synced and free LFOs, several curves.
struct ActiveSlot {
  double source, dest, amount, curve, shape, sync;
};
constexpr ActiveSlot kActiveSlots[kModSlotCount] = {
    {kModSourceLFO, kStructure, 0.5, kCurveLinear, kLFOSine, 0},
    {kModSourceEnvelope, kBrightness, 0.4, kCurveSCurve, kLFOSine, 0},
    {kModSourceLFO, kFM, 0.3, kCurveStepped, kLFOSampleHold, 1},
    {kModSourceVelocity, kDamping, 0.2, kCurveRandomSmooth, kLFOSine, 0},
    {kModSourceLFO, kFrequency, 0.1, kCurveExponential, kLFORandom, 0},
};

ModMatrix::SlotValues SlotValues(const ActiveSlot& s) {
  return {s.source, s.dest, s.amount, s.curve, 1.5, s.shape, 1.0, 0.0, 0.01, 0.3, 0.6, 0.25};
}

// One chunk as the audio block runs it: the sources advanced by the chunk, then the sums it asks for.
void BM_ModMatrixChunk(benchmark::State& state) {
  const int active = static_cast<int>(state.range(0));
  ModMatrix matrix;
  matrix.Reset(48000.0f);
  for (int k = 0; k < active; ++k) matrix.LoadSlot(k, SlotValues(kActiveSlots[k]), kActiveSlots[k].sync);
  matrix.NoteOn(100);
  for (auto _ : state) {
    matrix.SetTempo(120.0f);
    matrix.Advance(kBlockFrames);
    float sum = 0.0f;
    for (int pass = 0; pass < 2; ++pass) {
      for (int d : kModDisplayDestinations) sum += matrix.Sum(d);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kBlockFrames);
}
BENCHMARK(BM_ModMatrixChunk)->DenseRange(0, kModSlotCount);

// A held note rendered in 64-frame host blocks, with no slot or all five slots active.
void BM_HostBlockWithModulation(benchmark::State& state) {
  const int active = static_cast<int>(state.range(0));
  bench::TempPresetRoot root;
  auto plugin = std::make_unique<OrvellePlugin>(kit::InstanceInfo{});
  plugin->SetSampleRate(48000.0);
  plugin->OnParamReset(kit::EParamSource::kReset);
  plugin->ResetDsp();
  for (int k = 0; k < active; ++k) {
    const ModMatrix::SlotValues values = SlotValues(kActiveSlots[k]);
    for (int j = 0; j < kModSlotStride; ++j) {
      const int param = ModSlotParam(k, static_cast<EModSlotParam>(j));
      plugin->GetParam(param)->Set(values[j]);
      plugin->OnParamChange(param);
    }
    plugin->GetParam(ModSlotSyncParam(k))->Set(kActiveSlots[k].sync);
    plugin->OnParamChange(ModSlotSyncParam(k));
  }
  plugin->HandleMidiMessage(kit::IMidiMsg::NoteOn(57, 100));
  double left[kBlockFrames], right[kBlockFrames];
  double* outputs[2] = {left, right};
  for (auto _ : state) {
    plugin->ProcessAudioBlock(nullptr, outputs, kBlockFrames);
    benchmark::DoNotOptimize(left[0] + right[kBlockFrames - 1]);
  }
  state.SetItemsProcessed(state.iterations() * kBlockFrames);
}
BENCHMARK(BM_HostBlockWithModulation)->Arg(0)->Arg(kModSlotCount);

} // namespace
