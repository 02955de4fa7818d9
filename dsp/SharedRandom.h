#pragma once
// The process-wide random generator shared by the exciters, the string models and the reverbs.
// Audio thread only: every user draws from the one sequence, so there is no lock.
#include <cstdint>

namespace orvelle {

class SharedRandom {
public:
  // Advances the state (x * 1664525 + 1013904223 mod 2^32) and returns it.
  static uint32_t Next() {
    mState = mState * 1664525u + 1013904223u;
    return mState;
  }

  // A draw in [0, 1]: the new state times 2^-32 (single-precision rounding may reach 1).
  static float NextUniform() { return static_cast<float>(Next()) * 0x1p-32f; }

  // The state the next draw starts from; 33 at process start.
  static uint32_t State() { return mState; }

  // Back to the process-start state, so a render can be replayed whatever ran before it.
  static void Restart() { mState = kStartState; }

private:
  static constexpr uint32_t kStartState = 33;
  static inline uint32_t mState = kStartState;
};

} // namespace orvelle
