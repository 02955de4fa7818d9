#pragma once
// A 32768-cell ring of 16-bit samples that the Cloudy and Stormy reverbs keep their lines in.
// The owner of the reverb provides the storage; the ring only points at it.
#include <cstdint>

#include "dsp/Int16Sample.h"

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
  float Read(int32_t offset) const { return FromInt16Sample(mMemory[(mWriteIndex + offset) & kReverbMemoryMask]); }

  // Stores x saturated to the 16-bit range (truncated toward zero). NaN stores silence, so a
  // bad sample can never stay in the loop.
  void Write(int32_t offset, float x) { mMemory[(mWriteIndex + offset) & kReverbMemoryMask] = ToInt16Sample(x); }

  // Linear read of a delay line based at `base`, `delay` (>= 0) samples back.
  float ReadLinear(int32_t base, float delay) const {
    return ReadInt16Linear(mMemory, kReverbMemoryMask, mWriteIndex + base, delay);
  }

  // Four-point Hermite read of a line based at `base`, `delay` (>= 1) samples back: the same
  // value as Hermite4 over the Reads of cells delay - 1 to delay + 2.
  float ReadHermite(int32_t base, float delay) const {
    return ReadInt16Hermite(mMemory, kReverbMemoryMask, mWriteIndex + base, delay);
  }

  int32_t mWriteIndex = 0;
  int16_t* mMemory = nullptr;
};

} // namespace orvelle
