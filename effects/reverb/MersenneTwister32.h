#pragma once
// The 32-bit Mersenne Twister with its standard seeding, and a bounded draw by multiply and
// reject. Written out here so the Misty delay lengths come out the same with every compiler and
// standard library. Lives on the stack of the caller (no allocation), or runs at compile time.
#include <array>
#include <cstdint>

namespace orvelle {

class MersenneTwister32 {
public:
  explicit constexpr MersenneTwister32(uint32_t seed) {
    mState[0] = seed;
    for (uint32_t i = 1; i < kStateSize; ++i) {
      const uint32_t previous = mState[i - 1];
      mState[i] = 1812433253u * (previous ^ (previous >> 30)) + i;
    }
  }

  constexpr uint32_t Next() {
    if (mIndex == kStateSize) {
      Twist();
    }
    uint32_t y = mState[mIndex++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
  }

  // Uniform in 0..bound-1 for bound >= 1: the high word of draw x bound, drawing again while the
  // low word falls in the biased stretch below (2^32 - bound) mod bound.
  constexpr uint32_t NextBelow(uint32_t bound) {
    const uint32_t threshold = (0u - bound) % bound;
    uint64_t m = static_cast<uint64_t>(Next()) * bound;
    while (static_cast<uint32_t>(m) < threshold) {
      m = static_cast<uint64_t>(Next()) * bound;
    }
    return static_cast<uint32_t>(m >> 32);
  }

private:
  static constexpr uint32_t kStateSize = 624;
  static constexpr uint32_t kShift = 397;

  constexpr void Twist() {
    for (uint32_t i = 0; i < kStateSize; ++i) {
      const uint32_t y = (mState[i] & 0x80000000u) | (mState[(i + 1) % kStateSize] & 0x7FFFFFFFu);
      mState[i] = mState[(i + kShift) % kStateSize] ^ (y >> 1) ^ ((y & 1u) != 0 ? 0x9908B0DFu : 0u);
    }
    mIndex = 0;
  }

  std::array<uint32_t, kStateSize> mState{};
  uint32_t mIndex = kStateSize;
};

} // namespace orvelle
