#pragma once
// Flushes denormals for the lifetime of an audio block: sets flush-to-zero and masks the six
// floating-point exceptions in MXCSR, and puts the caller's word back on every exit.
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

namespace orvelle {

class DenormalGuard {
public:
  static constexpr uint32_t kFlushAndMaskBits = 0x9F80;  // FTZ (bit 15) and masks (bits 7..12)

#if defined(__x86_64__) || defined(__i386__)
  DenormalGuard() : mSaved(_mm_getcsr()) {
    if ((mSaved & kFlushAndMaskBits) != kFlushAndMaskBits) {
      _mm_setcsr(mSaved | kFlushAndMaskBits);
      mChanged = true;
    }
  }
  ~DenormalGuard() {
    if (mChanged) _mm_setcsr(mSaved);
  }
#else
  DenormalGuard() = default;
#endif
  DenormalGuard(const DenormalGuard&) = delete;
  DenormalGuard& operator=(const DenormalGuard&) = delete;

private:
  uint32_t mSaved = 0;
  bool mChanged = false;
};

} // namespace orvelle
