// The host blocks that carry an effect restart or a preset apply, through the real plug-in in
// 64-frame blocks with two voices playing, Delay Mix and Reverb Mix at 30 %: the block in which
// the delay starts again (Delay Mix 0 -> 30 % after a rest), the block in which a reverb mode
// starts again (Reverb Mix 0 -> 30 %), and the block in which a factory preset is applied, at
// 48, 96 and 192 kHz. Each event is repeated in five fresh instances and the fastest repeat
// counts (event_us); median_us is the median ordinary block of the same instances, and x_median
// their ratio. after_x is the dearest of the eight blocks after the event (each the fastest of
// the five repeats) against the median, so work that moved to a later block shows too.
// period_us is the time a 64-frame block lasts.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <limits>
#include <memory>
#include <vector>

#include "bench/BenchRig.h"
#include "core/OrvellePlugin.h"

namespace {

using namespace orvelle;

enum EEvent { kDelayRestart, kMistyRestart, kCloudyRestart, kStormyRestart, kPresetApply };

constexpr int kInstances = 5;
constexpr int kOrdinaryBlocks = 400;
constexpr int kBlocksAfter = 8;
constexpr int kAppliedPreset = 7;

class TimedInstrument {
public:
  TimedInstrument(double rate, int reverbMode)
      : mRate(rate), mPlugin(std::make_unique<OrvellePlugin>(kit::InstanceInfo{})) {
    mPlugin->OnParamReset(kit::EParamSource::kReset);
    Set(kPolyphony, 1); // two voices
    Set(kReverbMode, reverbMode);
    Set(kReverbMix, 30.0);
    Set(kDelayMix, 30.0);
    mPlugin->SetSampleRate(rate);
    mPlugin->SetBlockSize(bench::kHostBlock);
    mPlugin->ResetDsp();
    mPlugin->SetAudioRunning(true);
  }

  void Set(int param, double value) {
    mPlugin->GetParam(param)->Set(value);
    mPlugin->OnParamChange(param);
  }

  OrvellePlugin& Plugin() { return *mPlugin; }

  // One host block, with a new note every quarter second; returns its cost in microseconds.
  double Block() {
    static constexpr int kNotes[2] = {57, 64};
    const long blocksPerNote = static_cast<long>(mRate) / bench::kHostBlock / 4;
    if (mBlock % blocksPerNote == 0) {
      mPlugin->PushMidiFromDevice(kit::IMidiMsg::NoteOn(kNotes[(mBlock / blocksPerNote) % 2], 100));
    }
    double* outputs[2] = {mLeft, mRight};
    const auto start = std::chrono::steady_clock::now();
    mPlugin->ProcessHostBlock(nullptr, outputs, bench::kHostBlock);
    const auto stop = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(mLeft[0] + mRight[bench::kHostBlock - 1]);
    ++mBlock;
    return std::chrono::duration<double, std::micro>(stop - start).count();
  }

  void Run(double seconds) {
    const long blocks = static_cast<long>(seconds * mRate) / bench::kHostBlock;
    for (long b = 0; b < blocks; ++b) Block();
  }

private:
  bench::TempPresetRoot mRoot; // before the plug-in, whose preset manager scans it
  double mRate;
  std::unique_ptr<OrvellePlugin> mPlugin;
  double mLeft[bench::kHostBlock] = {};
  double mRight[bench::kHostBlock] = {};
  long mBlock = 0;
};

// Takes instrument up to the event and returns the cost of the block that carries it.
double EventBlock(TimedInstrument& instrument, int event) {
  switch (event) {
  case kDelayRestart:
    instrument.Set(kDelayMix, 0.0);
    instrument.Run(0.6); // the 20 ms mix smoother comes to rest at 0
    instrument.Set(kDelayMix, 30.0);
    return instrument.Block();
  case kPresetApply: {
    instrument.Plugin().RequestFactoryPreset(kAppliedPreset);
    // The fade-out takes about 35 ms; the preset is applied in the block where it ends.
    for (;;) {
      const double micros = instrument.Block();
      if (instrument.Plugin().mCurrentFactoryPreset.load() == kAppliedPreset) return micros;
    }
  }
  default:
    instrument.Set(kReverbMix, 0.0);
    instrument.Run(0.05);
    instrument.Set(kReverbMix, 30.0);
    return instrument.Block();
  }
}

double Median(std::vector<double> x) {
  std::sort(x.begin(), x.end());
  return x[x.size() / 2];
}

void BM_RestartBlock(benchmark::State& state, int event) {
  const double rate = static_cast<double>(state.range(0));
  const int reverbMode =
      event == kCloudyRestart ? kReverbCloudy : (event == kStormyRestart ? kReverbStormy : kReverbMisty);
  double fastest = std::numeric_limits<double>::infinity();
  std::array<double, kBlocksAfter> after;
  after.fill(std::numeric_limits<double>::infinity());
  std::vector<double> ordinary;
  for (auto _ : state) {
    for (int i = 0; i < kInstances; ++i) {
      TimedInstrument instrument(rate, reverbMode);
      instrument.Run(1.0); // voices and tails at their working level
      for (int b = 0; b < kOrdinaryBlocks; ++b) ordinary.push_back(instrument.Block());
      fastest = std::min(fastest, EventBlock(instrument, event));
      for (double& micros : after) micros = std::min(micros, instrument.Block());
    }
    state.SetIterationTime(fastest * 1e-6);
  }
  const double median = Median(ordinary);
  state.counters["event_us"] = fastest;
  state.counters["median_us"] = median;
  state.counters["x_median"] = fastest / median;
  state.counters["after_x"] = *std::max_element(after.begin(), after.end()) / median;
  state.counters["period_us"] = bench::kHostBlock / rate * 1e6;
}

// Each event once per rate; the axis is the sample rate.
void RestartBlockRuns(benchmark::internal::Benchmark* b) {
  b->ArgName("rate")->Arg(48000)->Arg(96000)->Arg(192000);
  b->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
}
BENCHMARK_CAPTURE(BM_RestartBlock, delay, kDelayRestart)->Apply(RestartBlockRuns);
BENCHMARK_CAPTURE(BM_RestartBlock, misty, kMistyRestart)->Apply(RestartBlockRuns);
BENCHMARK_CAPTURE(BM_RestartBlock, cloudy, kCloudyRestart)->Apply(RestartBlockRuns);
BENCHMARK_CAPTURE(BM_RestartBlock, stormy, kStormyRestart)->Apply(RestartBlockRuns);
BENCHMARK_CAPTURE(BM_RestartBlock, preset, kPresetApply)->Apply(RestartBlockRuns);

} // namespace
