#pragma once
// The 16-bit delay line that the string synth's chorus and ensemble keep at the start of the
// engine's shared memory: bound and zeroed at Init, written at an index that counts down, read
// with linear interpolation. Audio thread after Bind; no allocation.
#include <algorithm>
#include <cstdint>

#include "dsp/Int16Sample.h"

namespace orvelle {

template <int kCells>
class SharedInt16Line {
public:
  static_assert(kCells > 0 && (kCells & (kCells - 1)) == 0, "a power-of-two ring");
  static constexpr int kMask = kCells - 1;

  // Binds the line to the first kCells cells of memory, zeroes them and restarts the index.
  void Bind(int16_t* memory) {
    mCells = memory;
    std::fill(mCells, mCells + kCells, int16_t{0});
    mWriteIndex = 0;
  }

  // Moves the write index one cell down, once per sample.
  void Advance() { mWriteIndex = (mWriteIndex - 1) & kMask; }
  int WriteIndex() const { return mWriteIndex; }

  void Write(int index, float x) { mCells[index] = ToInt16Sample(x); }
  // The cell written delay (>= 0) samples before the one at base, interpolated linearly.
  float Tap(int base, float delay) const { return ReadInt16Linear(mCells, kMask, base, delay); }

private:
  int16_t* mCells = nullptr;
  int mWriteIndex = 0;
};

// A phase in turns moved on by increment (below 1) and wrapped into 0..1.
inline float AdvanceTurns(float phase, float increment) {
  const float next = phase + increment;
  return next >= 1.0f ? next - 1.0f : next;
}

} // namespace orvelle
