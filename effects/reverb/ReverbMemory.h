#pragma once
// A 32768-cell ring of 16-bit samples that the Cloudy and Stormy reverbs keep their lines in.
// The owner of the reverb provides the storage; the ring only points at it.
#include <cstdint>

namespace orvelle {

inline constexpr int32_t kReverbMemoryCells = 32768;
inline constexpr int32_t kReverbMemoryMask = kReverbMemoryCells - 1;

struct ReverbMemory {
  // Zeroes all cells and restarts the write index at 0; does nothing without storage.
  // Audio thread, or UI thread before audio starts. Never allocates.
  void Clear();

  // Moves the write index one cell back, so a value written at offset a is found at offset b
  // exactly b - a samples later.
  void Advance() { mWriteIndex = (mWriteIndex - 1) & kReverbMemoryMask; }

  // The cell at a non-negative offset from the write index, as a sample in -1..1.
  float Read(int32_t offset) const {
    return static_cast<float>(mMemory[(mWriteIndex + offset) & kReverbMemoryMask]) * (1.0f / 32768.0f);
  }

  // Stores x saturated to the 16-bit range (truncated toward zero). NaN stores silence, so a
  // bad sample can never stay in the loop.
  void Write(int32_t offset, float x) {
    const float scaled = x * 32768.0f;
    int16_t cell = 0;
    if (scaled >= 32767.0f) {
      cell = 32767;
    } else if (scaled <= -32768.0f) {
      cell = -32768;
    } else if (scaled == scaled) {
      cell = static_cast<int16_t>(scaled);
    }
    mMemory[(mWriteIndex + offset) & kReverbMemoryMask] = cell;
  }

  // Linear read of a delay line based at `base`, `delay` (>= 0) samples back.
  float ReadLinear(int32_t base, float delay) const {
    const int32_t whole = static_cast<int32_t>(delay);
    const float fraction = delay - static_cast<float>(whole);
    const float a = Read(base + whole);
    const float b = Read(base + whole + 1);
    return a + (b - a) * fraction;
  }

  int32_t mWriteIndex = 0;
  int16_t* mMemory = nullptr;
};

} // namespace orvelle
