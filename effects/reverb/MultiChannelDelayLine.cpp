#include "effects/reverb/MultiChannelDelayLine.h"

#include "effects/reverb/MersenneTwister32.h"

#include <algorithm>
#include <cmath>

namespace orvelle {

MultiChannelDelayLine::MultiChannelDelayLine() {
  for (int k = 0; k < kChannels; ++k) {
    double product = 1.0;
    for (int j = 0; j < kChannels; ++j) {
      if (j != k) {
        product *= k - j;
      }
    }
    mWeights[k] = static_cast<float>(1.0 / product);
  }
}

void MultiChannelDelayLine::Allocate(double maxLengthSamples, double lengthFactor) {
  mLengthFactor = lengthFactor;
  mCapacity = static_cast<int>(std::ceil(maxLengthSamples * lengthFactor) + 1.0);
  size_t size = 1;
  while (size < static_cast<size_t>(kChannels) * static_cast<size_t>(mCapacity)) {
    size *= 2;
  }
  mBuffer.resize(size, 0.0f);
  mPosition = 0;
  mMask = static_cast<int>(size - 1);
}

void MultiChannelDelayLine::Clear() { std::fill(mBuffer.begin(), mBuffer.end(), 0.0f); }

void MultiChannelDelayLine::SetTaps(const Taps& taps) {
  mPreviousTaps = mTaps;
  mTaps = taps;
}

void MultiChannelDelayLine::SetRandomLengths(uint32_t seed, double roomSamples, bool makeShortestZero) {
  MersenneTwister32 random(seed);
  Taps taps{};
  for (int i = 0; i < kChannels; ++i) {
    const float u = static_cast<float>(random.Next() >> 8) * 0x1p-24f;
    const int delay = static_cast<int>(std::floor((static_cast<double>(u) + i) * roomSamples * mLengthFactor * 0.125));
    // Inside-out shuffle: channel i takes a random earlier channel's tap and hands it the new one.
    const uint32_t j = random.NextBelow(static_cast<uint32_t>(i + 1));
    taps[i] = taps[j];
    taps[j] = -delay;
  }
  if (makeShortestZero) {
    const int shortest = *std::max_element(taps.begin(), taps.end());
    for (int& tap : taps) {
      tap -= shortest;
    }
  }
  SetTaps(taps);
}

MultiChannelDelayLine::Frame MultiChannelDelayLine::Read() const {
  Frame out;
  for (int k = 0; k < kChannels; ++k) {
    out[k] = CellAt(k, mTaps[k]);
  }
  return out;
}

MultiChannelDelayLine::Frame MultiChannelDelayLine::ReadCrossfaded(float progress) const {
  Frame out;
  for (int k = 0; k < kChannels; ++k) {
    const float previous = CellAt(k, mPreviousTaps[k]);
    out[k] = previous + (CellAt(k, mTaps[k]) - previous) * progress;
  }
  return out;
}

float MultiChannelDelayLine::ReadInterpolated(int channel, double offset, int tap) const {
  const double delay = offset - tap;
  const int whole = static_cast<int>(delay);
  const float fraction = static_cast<float>(delay - whole);
  return LagrangeInterpolator8(mWeights, *this, mPosition + channel * mCapacity - whole, fraction);
}

MultiChannelDelayLine::Frame MultiChannelDelayLine::ReadModulated(const std::array<double, 3>& offsets) const {
  Frame out = Read();
  for (int k = 0; k < 3; ++k) {
    out[k] = ReadInterpolated(k, offsets[k], mTaps[k]);
  }
  return out;
}

MultiChannelDelayLine::Frame MultiChannelDelayLine::ReadModulatedCrossfaded(const std::array<double, 3>& offsets,
                                                                            float progress) const {
  Frame out = ReadCrossfaded(progress);
  for (int k = 0; k < 3; ++k) {
    const float previous = ReadInterpolated(k, offsets[k], mPreviousTaps[k]);
    out[k] = previous + (ReadInterpolated(k, offsets[k], mTaps[k]) - previous) * progress;
  }
  return out;
}

float LagrangeInterpolator8(const std::array<float, 8>& weights, const MultiChannelDelayLine& line, int index,
                            float fraction) {
  const float x = fraction + 3.0f;
  // prod_{j != k} (x - j) as the product of the factors below k and those above it.
  std::array<float, 8> below;
  std::array<float, 8> above;
  below[0] = 1.0f;
  above[7] = 1.0f;
  for (int k = 1; k < 8; ++k) {
    below[k] = below[k - 1] * (x - static_cast<float>(k - 1));
    above[7 - k] = above[8 - k] * (x - static_cast<float>(8 - k));
  }
  float sum = 0.0f;
  for (int k = 0; k < 8; ++k) {
    sum += weights[k] * below[k] * above[k] * line.Cell(index - k);
  }
  return sum;
}

} // namespace orvelle
