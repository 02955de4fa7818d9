#pragma once
// Eight delay channels sharing one power-of-two float ring: channel k's cell for offset t
// (t <= 0, 0 = the frame just written) is buffer[(position + k * capacity + t) & mask], so the
// channels occupy consecutive stretches that slide together. Each channel has a current tap and
// the tap it had before the last change, so reads can crossfade between the two.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvelle {

class MultiChannelDelayLine {
public:
  static constexpr int kChannels = 8;
  using Frame = std::array<float, kChannels>;
  using Taps = std::array<int, kChannels>; // non-positive offsets: minus the delay in frames

  // An empty one-cell line (every read is 0 until Allocate) and the Lagrange weights.
  MultiChannelDelayLine();
  MultiChannelDelayLine(const MultiChannelDelayLine&) = delete;
  MultiChannelDelayLine& operator=(const MultiChannelDelayLine&) = delete;

  // Sizes the ring for delays up to maxLengthSamples x lengthFactor. UI thread only: the one
  // place that allocates. Keeps old cell values; Clear empties them.
  void Allocate(double maxLengthSamples, double lengthFactor);
  void Clear();

  // New taps; the old ones become the previous taps that crossfaded reads start from.
  void SetTaps(const Taps& taps);
  // Stratified random taps: channel i's delay lies in [i, i + 1) eighths of room x length factor
  // before a shuffle; the same seed and room always give the same taps. With makeShortestZero
  // every delay is shortened by the shortest one. Audio thread, no allocation.
  void SetRandomLengths(uint32_t seed, double roomSamples, bool makeShortestZero);

  // Moves on one frame; the position wraps with the mask, so it never overflows however long
  // the stream runs.
  void Advance() { mPosition = (mPosition + 1) & mMask; }
  void Write(const Frame& x) {
    for (int k = 0; k < kChannels; ++k) {
      mBuffer[static_cast<size_t>((mPosition + k * mCapacity) & mMask)] = x[k];
    }
  }

  // All channels at the current taps.
  Frame Read() const;
  // Previous taps + (current - previous) x progress.
  Frame ReadCrossfaded(float progress) const;
  // Channels 0..2 read by 8-point Lagrange interpolation at offsets[k] frames beyond their taps
  // (current taps only), channels 3..7 as Read.
  Frame ReadModulated(const std::array<double, 3>& offsets) const;
  // As ReadModulated, each channel crossfaded from the previous to the current taps.
  Frame ReadModulatedCrossfaded(const std::array<double, 3>& offsets, float progress) const;

  // A raw cell of the ring; any index is wrapped into it.
  float Cell(int index) const { return mBuffer[static_cast<size_t>(index & mMask)]; }
  int Position() const { return mPosition; }
  const std::array<float, kChannels>& LagrangeWeights() const { return mWeights; }

private:
  float CellAt(int channel, int tap) const { return Cell(mPosition + channel * mCapacity + tap); }
  float ReadInterpolated(int channel, double offset, int tap) const;

  int mCapacity = 0; // cells per channel
  int mPosition = 0;
  int mMask = 0;
  std::vector<float> mBuffer = std::vector<float>(1, 0.0f);
  double mLengthFactor = 1.0; // the longest delay as a fraction of the room
  Taps mTaps{};
  Taps mPreviousTaps{};
  std::array<float, kChannels> mWeights{};
};

// 8-point Lagrange read between cells index - 3 and index - 4 of the line's ring (fraction 0 gives
// cell index - 3 exactly); polynomials up to degree 7 in the cells are reproduced.
float LagrangeInterpolator8(const std::array<float, 8>& weights, const MultiChannelDelayLine& line,
                            int index, float fraction);

} // namespace orvelle
