// What one device callback costs, by device buffer size: the host cuts 64-frame blocks (directly
// or through its carry buffers) and the instrument renders a held note through them.

#include "app/AppHost.h"
#include "core/OrvellePlugin.h"
#include "tests/support/FakeAudioDriver.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using orvelle::AppHost;

void BM_HostAudioCallback(benchmark::State& state) {
  const auto frames = static_cast<uint32_t>(state.range(0));
  std::unique_ptr<kit::IPlugAPP> plugin(orvelle::CreateOrvellePlugin({}));
  kit::IPlugAPP* instrument = plugin.get();
  AppHost::Backends backends;
  backends.makeAudioDriver = [](uint32_t) {
    auto driver = std::make_unique<kit::FakeAudioDriver>();
    driver->devices = {{0, "Bench", 2, 2, {48000}}};
    driver->defaultInput = driver->defaultOutput = 0;
    return driver;
  };
  AppHost host(std::move(plugin), std::move(backends), "");
  host.RecreateAudioDriver();
  instrument->OnParamReset(kit::EParamSource::kReset);
  if (!host.OpenAudioStream(0, 0, 48000, frames)) {
    state.SkipWithError("stream did not open");
    return;
  }
  std::vector<double> in(2 * frames, 0.0), out(2 * frames, 0.0);
  kit::IMidiMsg note = kit::IMidiMsg::NoteOn(60, 100);
  instrument->PushMidiFromDevice(note);
  for (auto _ : state) {
    AppHost::HostAudioCallback(out.data(), in.data(), frames, 0.0, 0, &host);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * frames);
}

} // namespace

BENCHMARK(BM_HostAudioCallback)->Arg(64)->Arg(96)->Arg(512);
