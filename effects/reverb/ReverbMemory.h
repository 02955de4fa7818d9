#pragma once
// A 32768-cell ring of 16-bit samples that the Cloudy and Stormy reverbs keep their lines in.
// The owner of the reverb provides the storage; the ring only points at it.
//
// An owner that clears the ring on the audio thread can lend it a second block of the same
// size: Clear then swaps in that block, already silent, and the block it gave up is zeroed a few
// cells at every Advance, so no clear zeroes 64 KB at once.
#include <cstdint>

#include "dsp/Int16Sample.h"

namespace orvelle {

inline constexpr int32_t kReverbMemoryCells = 32768;
inline constexpr int32_t kReverbMemoryMask = kReverbMemoryCells - 1;

struct ReverbMemory {
  ReverbMemory() = default;
  ReverbMemory(int32_t writeIndex, int16_t* memory) : mWriteIndex(writeIndex), mMemory(memory) {}

  // Points the ring at its storage and, when given, the spare block; zeroes both and restarts
  // the write index at 0. No allocation.
  void Bind(int16_t* memory, int16_t* spare = nullptr);

  // Every cell silent and the write index back at 0; does nothing without storage. Costs a few
  // stores when nothing was written through the ring since its cells were zeroed, or when a
  // zeroed spare block can be swapped in; zeroes cells otherwise (no spare, or two clears with
  // writes between them sooner than the spare takes to be zeroed). Audio thread, or UI thread
  // before audio starts. Never allocates.
  void Clear();
  // Sets every cell of the storage to 0 here and now, as storage that other effects also write
  // and read directly needs, and restarts the write index at 0; does nothing without storage.
  void ZeroCells();

  // Moves the write index one cell back, so a value written at offset a is found at offset b
  // exactly b - a samples later; goes on zeroing a spare block given up by a clear.
  void Advance() {
    mWriteIndex = (mWriteIndex - 1) & kReverbMemoryMask;
    if (mSpareUnzeroed != 0) {
      ZeroSomeOfSpare();
    }
  }

  // The cell at a non-negative offset from the write index, as a sample in -1..1.
  float Read(int32_t offset) const { return FromInt16Sample(mMemory[(mWriteIndex + offset) & kReverbMemoryMask]); }

  // Stores x saturated to the 16-bit range (truncated toward zero). NaN stores silence, so a
  // bad sample can never stay in the loop.
  void Write(int32_t offset, float x) {
    mMemory[(mWriteIndex + offset) & kReverbMemoryMask] = ToInt16Sample(x);
    mSilent = false;
  }

  // Linear read of a delay line based at `base`, `delay` (>= 0) samples back.
  float ReadLinear(int32_t base, float delay) const {
    return ReadInt16Linear(mMemory, kReverbMemoryMask, mWriteIndex + base, delay);
  }

  // Four-point Hermite read of a line based at `base`, `delay` (>= 1) samples back, with the
  // delay split ahead by a reader that knows its delays before it reads: first = base +
  // int(delay) - 1, t = delay - int(delay). The same value as Hermite4 over the Reads of cells
  // delay - 1 to delay + 2.
  float ReadHermiteSplit(int32_t first, float t) const {
    return ReadInt16HermiteSplit(mMemory, kReverbMemoryMask, mWriteIndex + first, t);
  }

  int32_t mWriteIndex = 0;
  int16_t* mMemory = nullptr;

private:
  void ZeroSomeOfSpare();

  int16_t* mSpare = nullptr;
  int32_t mSpareUnzeroed = 0; // cells at the start of the spare block still to be zeroed
  bool mSilent = false;       // every cell is 0: nothing was written since they were zeroed
};

} // namespace orvelle
