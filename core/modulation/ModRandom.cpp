/*
 * Advances a per-thread linear congruential state and returns its bits 16 to 30.
 */
#include "core/modulation/ModRandom.h"

#include <cstdint>

namespace orvelle {

int NextModRandom() {
  thread_local uint32_t state = 1;
  state = state * 214013u + 2531011u;
  return static_cast<int>((state >> 16) & 0x7FFFu);
}

} // namespace orvelle
