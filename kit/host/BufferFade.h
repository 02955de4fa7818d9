#pragma once
// Linear fade of a non-interleaved buffer (channel c starts at c × frames): gain j/n for sample j
// fading in, (n − 1 − j)/n fading out. Audio thread; no allocation.

#include <cstdint>

namespace kit {

inline void ApplyBufferFade(double* buffer, int channels, uint32_t frames, bool fadeOut) {
  if (buffer == nullptr || frames == 0)
    return;
  const double step = 1.0 / static_cast<double>(frames);
  for (int c = 0; c < channels; ++c) {
    double* samples = buffer + static_cast<uint64_t>(c) * frames;
    for (uint32_t j = 0; j < frames; ++j) {
      const double gain = fadeOut ? static_cast<double>(frames - 1 - j) * step : static_cast<double>(j) * step;
      samples[j] *= gain;
    }
  }
}

} // namespace kit
