#include "effects/reverb/ReverbMemory.h"

#include <cstring>

namespace orvelle {

void ReverbMemory::Clear() {
  if (mMemory == nullptr) {
    return;
  }
  std::memset(mMemory, 0, sizeof(int16_t) * kReverbMemoryCells);
  mWriteIndex = 0;
}

} // namespace orvelle
