#include "effects/reverb/ReverbMemory.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace orvelle {

namespace {
// Cells of a given-up block zeroed per Advance: the block is silent again 256 samples after
// the clear that gave it up.
constexpr int32_t kSpareCellsPerAdvance = 128;

void Zero(int16_t* cells, int32_t count) { std::memset(cells, 0, sizeof(int16_t) * static_cast<size_t>(count)); }
} // namespace

void ReverbMemory::Bind(int16_t* memory, int16_t* spare) {
  mMemory = memory;
  mSpare = spare;
  if (mSpare != nullptr) {
    Zero(mSpare, kReverbMemoryCells);
  }
  mSpareUnzeroed = 0;
  ZeroCells();
}

void ReverbMemory::Clear() {
  if (mMemory == nullptr) {
    return;
  }
  mWriteIndex = 0;
  if (mSilent) {
    return;
  }
  if (mSpare == nullptr) {
    ZeroCells();
    return;
  }
  // A spare given up by a clear only moments ago is finished now.
  Zero(mSpare, mSpareUnzeroed);
  std::swap(mMemory, mSpare);
  mSpareUnzeroed = kReverbMemoryCells;
  mSilent = true;
}

void ReverbMemory::ZeroCells() {
  if (mMemory == nullptr) {
    return;
  }
  Zero(mMemory, kReverbMemoryCells);
  mWriteIndex = 0;
  mSilent = true;
}

void ReverbMemory::ZeroSomeOfSpare() {
  const int32_t count = std::min(mSpareUnzeroed, kSpareCellsPerAdvance);
  mSpareUnzeroed -= count;
  Zero(mSpare + mSpareUnzeroed, count);
}

} // namespace orvelle
