#pragma once
// Shared pieces of the benchmarks: a fixed noise input, and the voice-engine loop that renders
// host blocks with a new note every quarter second. Items are frames, so items per second / 48000
// is the speed as a multiple of real time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace orvelle::bench {

inline constexpr float kBenchRate = 48000.0f;
inline constexpr int kHostBlock = 64;

// Uniform noise in -0.5..0.5, the same on every run.
inline std::vector<float> Noise(int frames) {
  std::vector<float> x(static_cast<size_t>(frames));
  uint32_t seed = 1;
  for (float& v : x) {
    seed = seed * 1664525u + 1013904223u;
    v = static_cast<float>(seed >> 8) * 0x1p-24f - 0.5f;
  }
  return x;
}

// A preset root of its own for the lifetime of the object, so a benchmark that builds the
// plug-in never touches the user's preset folders.
class TempPresetRoot {
public:
  TempPresetRoot() {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/orvelle-benchXXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) mDir = pattern;
    setenv("LOCALAPPDATA", mDir.c_str(), 1);
  }
  TempPresetRoot(const TempPresetRoot&) = delete;
  TempPresetRoot& operator=(const TempPresetRoot&) = delete;
  ~TempPresetRoot() {
    std::error_code ec;
    if (!mDir.empty()) std::filesystem::remove_all(mDir, ec);
  }

private:
  std::string mDir;
};

// Starts `sounding` notes (48, 53, ...), renders one block, then times host blocks with a new
// note every quarter second.
template <typename Engine> void RenderHostBlocks(benchmark::State& state, Engine& engine, int sounding) {
  constexpr int kBlocksPerNote = static_cast<int>(kBenchRate) / kHostBlock / 4;
  float left[kHostBlock];
  float right[kHostBlock];
  for (int v = 0; v < sounding; ++v) {
    engine.NoteOn(48 + 5 * v, 1.0f);
  }
  engine.Render(nullptr, left, right, kHostBlock);

  int block = 0;
  for (auto _ : state) {
    if (++block % kBlocksPerNote == 0) {
      engine.NoteOn(48 + (block / kBlocksPerNote) % 24, 1.0f);
    }
    engine.Render(nullptr, left, right, kHostBlock);
    benchmark::DoNotOptimize(left);
    benchmark::DoNotOptimize(right);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kHostBlock);
}

// Times `block` (one 64-frame host block per call) on its own in every iteration and reports the
// speed as x_realtime, and the blocks' cost in microseconds: avg_us the mean; p90_us the costliest
// block of any kind that recurs (a block that pays for work the others skip, every second or
// every eighth block, shows there, while a preemption by another process on a busy machine
// mostly does not); p99_us and max_us the rarer and the single slowest blocks.
template <typename Block> void TimeHostBlocks(benchmark::State& state, Block block) {
  constexpr size_t kMaxTimedBlocks = size_t{1} << 22;
  std::vector<double> micros;
  micros.reserve(kMaxTimedBlocks);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    block();
    const auto stop = std::chrono::steady_clock::now();
    if (micros.size() < kMaxTimedBlocks) micros.push_back(std::chrono::duration<double, std::micro>(stop - start).count());
  }
  const int64_t frames = static_cast<int64_t>(state.iterations()) * kHostBlock;
  state.SetItemsProcessed(frames);
  state.counters["x_realtime"] =
      benchmark::Counter(static_cast<double>(frames) / kBenchRate, benchmark::Counter::kIsRate);
  if (micros.empty()) return;
  double sum = 0.0;
  for (double t : micros) sum += t;
  state.counters["avg_us"] = sum / static_cast<double>(micros.size());
  std::sort(micros.begin(), micros.end());
  const auto percentile = [&](size_t p) { return micros[micros.size() * p / 100]; };
  state.counters["p90_us"] = percentile(90);
  state.counters["p99_us"] = percentile(99);
  state.counters["max_us"] = micros.back();
}

} // namespace orvelle::bench
