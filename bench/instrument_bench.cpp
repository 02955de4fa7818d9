// The whole instrument through the real plug-in, in 64-frame host blocks at 48 kHz, as the
// standalone host drives it: at its default sound, and in a busy patch (Reverb Mix 30 %, Delay
// Mix 30 %, five LFO slots) with each reverb mode. Polyphony 4 in both, with a new note every
// quarter second so all four voices keep sounding.
//
// Items are frames, so items per second / 48000 is the speed as a multiple of real time (also
// reported as x_realtime), with the mean and the costliest 64-frame blocks (bench::TimeHostBlocks).
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/BenchRig.h"
#include "core/OrvellePlugin.h"
#include "core/modulation/ModTypes.h"

namespace {

using namespace orvelle;

constexpr int kBlocksPerNote = static_cast<int>(bench::kBenchRate) / bench::kHostBlock / 4;
constexpr int kWarmUpBlocks = 750; // one second: voices and tails at their working level

// Five LFOs on parameters the audio block applies every chunk, at different rates and shapes.
struct LFOSlot {
  int dest;
  double rateHz;
  ELFOShape shape;
};
constexpr LFOSlot kLFOSlots[kModSlotCount] = {
    {kStructure, 0.7, kLFOSine},   {kBrightness, 1.3, kLFOTriangle}, {kDamping, 0.4, kLFOSaw},
    {kPosition, 2.1, kLFORandom}, {kStereoWidth, 0.9, kLFOSampleHold},
};

class Instrument {
public:
  Instrument() : mPlugin(std::make_unique<OrvellePlugin>(kit::InstanceInfo{})) {
    mPlugin->OnParamReset(kit::EParamSource::kReset);
    Set(kPolyphony, 2); // four voices
    mPlugin->SetSampleRate(bench::kBenchRate);
    mPlugin->SetBlockSize(bench::kHostBlock);
  }

  void Set(int param, double value) {
    mPlugin->GetParam(param)->Set(value);
    mPlugin->OnParamChange(param);
  }

  void SetBusyPatch(int reverbMode) {
    Set(kReverbMode, reverbMode);
    Set(kReverbMix, 30.0);
    Set(kDelayMix, 30.0);
    for (int k = 0; k < kModSlotCount; ++k) {
      Set(ModSlotParam(k, kModSlotSource), kModSourceLFO);
      Set(ModSlotParam(k, kModSlotDest), kLFOSlots[k].dest);
      Set(ModSlotParam(k, kModSlotAmount), 0.3);
      Set(ModSlotParam(k, kModSlotLFORate), kLFOSlots[k].rateHz);
      Set(ModSlotParam(k, kModSlotLFOShape), kLFOSlots[k].shape);
    }
  }

  // One host block, with the next note when its turn has come.
  void Block() {
    static constexpr int kNotes[4] = {57, 60, 64, 67};
    if (mBlock % kBlocksPerNote == 0) {
      mPlugin->PushMidiFromDevice(kit::IMidiMsg::NoteOn(kNotes[(mBlock / kBlocksPerNote) % 4], 100));
    }
    double* outputs[2] = {mLeft, mRight};
    mPlugin->ProcessHostBlock(nullptr, outputs, bench::kHostBlock);
    benchmark::DoNotOptimize(mLeft[0] + mRight[bench::kHostBlock - 1]);
    ++mBlock;
  }

  void Start() {
    mPlugin->ResetDsp();
    for (int b = 0; b < kWarmUpBlocks; ++b) Block();
  }

private:
  bench::TempPresetRoot mRoot; // before the plug-in, whose preset manager scans it
  std::unique_ptr<OrvellePlugin> mPlugin;
  double mLeft[bench::kHostBlock] = {};
  double mRight[bench::kHostBlock] = {};
  long mBlock = 0;
};

// The sound the instrument starts with: Misty selected, Reverb Mix 0, Delay Mix 0.
void BM_InstrumentDefaultSound(benchmark::State& state) {
  Instrument instrument;
  instrument.Start();
  bench::TimeHostBlocks(state, [&] { instrument.Block(); });
}
BENCHMARK(BM_InstrumentDefaultSound);

// The busy patch; the axis is the reverb mode (0 Misty, 1 Cloudy, 2 Stormy).
void BM_InstrumentBusyPatch(benchmark::State& state) {
  Instrument instrument;
  instrument.SetBusyPatch(static_cast<int>(state.range(0)));
  instrument.Start();
  bench::TimeHostBlocks(state, [&] { instrument.Block(); });
}
BENCHMARK(BM_InstrumentBusyPatch)->Arg(kReverbMisty)->Arg(kReverbCloudy)->Arg(kReverbStormy);

} // namespace
