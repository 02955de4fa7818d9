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
  // Up to kMaxRun frames held channel by channel: runs[k][j] is channel k of frame j.
  static constexpr unsigned kMaxRun = 64;
  using Run = std::array<float, kMaxRun>;
  using Runs = std::array<Run, kChannels>;

  // An empty one-cell line (every read is 0 until Allocate) and the Lagrange weights.
  MultiChannelDelayLine();
  MultiChannelDelayLine(const MultiChannelDelayLine&) = delete;
  MultiChannelDelayLine& operator=(const MultiChannelDelayLine&) = delete;

  // Sizes the ring for delays up to maxLengthSamples x lengthFactor, with each channel a run
  // longer so PassRuns never writes over a cell another channel still has to read. UI thread
  // only: the one place that allocates. Keeps old cell values; Clear empties them.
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
    float* buffer = mBuffer.data();
    for (int k = 0; k < kChannels; ++k) {
      buffer[(mPosition + mChannelOffsets[k]) & mMask] = x[k];
    }
  }

  // count frames (at most kMaxRun) through the line in place, one channel at a time: the same
  // as Advance, Write and Read (ReadCrossfaded at progress[j] when kFading) for each frame, with
  // each channel's writes and reads contiguous copies.
  template <bool kFading> void PassRuns(Runs& runs, const float* progress, unsigned count);

  // All channels at the current taps.
  Frame Read() const {
    const float* buffer = mBuffer.data();
    Frame out;
    for (int k = 0; k < kChannels; ++k) {
      out[k] = buffer[(mPosition + mReadOffsets[k]) & mMask];
    }
    return out;
  }
  // Previous taps + (current - previous) x progress.
  Frame ReadCrossfaded(float progress) const {
    Frame out;
    for (int k = 0; k < kChannels; ++k) {
      const float previous = Cell(mPosition + mPreviousReadOffsets[k]);
      out[k] = previous + (Cell(mPosition + mReadOffsets[k]) - previous) * progress;
    }
    return out;
  }
  // Channels 0..2 read by 8-point Lagrange interpolation at offsets[k] frames beyond their taps
  // (current taps only), channels 3..7 as Read.
  Frame ReadModulated(const std::array<double, 3>& offsets) const;
  // As ReadModulated, each channel crossfaded from the previous to the current taps.
  Frame ReadModulatedCrossfaded(const std::array<double, 3>& offsets, float progress) const;

  // A raw cell of the ring; any index is wrapped into it.
  float Cell(int index) const { return mBuffer.data()[index & mMask]; }
  int Position() const { return mPosition; }
  const std::array<float, kChannels>& LagrangeWeights() const { return mWeights; }

  // Eight consecutive cells index - 7 .. index, newest first (cells[k] is cell index - k).
  std::array<float, kChannels> CellsBack(int index) const {
    std::array<float, kChannels> cells;
    const int oldest = (index - 7) & mMask;
    if (oldest + 7 <= mMask) {
      const float* run = mBuffer.data() + oldest;
      for (int k = 0; k < kChannels; ++k) {
        cells[k] = run[7 - k];
      }
    } else {
      for (int k = 0; k < kChannels; ++k) {
        cells[k] = Cell(index - k);
      }
    }
    return cells;
  }

private:
  // count cells from ring index `index` on (wrapped), from or into a run.
  void CopyIntoRing(int index, const float* from, unsigned count);
  void CopyFromRing(int index, float* to, unsigned count) const;
  float ReadInterpolated(int channel, double offset, int tap) const;
  void UpdateReadOffsets();

  int mCapacity = 0; // cells per channel
  int mPosition = 0;
  int mMask = 0;
  std::vector<float> mBuffer = std::vector<float>(1, 0.0f);
  double mLengthFactor = 1.0; // the longest delay as a fraction of the room
  Taps mTaps{};
  Taps mPreviousTaps{};
  // Where channel k starts, k x capacity, and its current and previous taps as offsets from the
  // position: k x capacity + tap.
  Taps mChannelOffsets{};
  Taps mReadOffsets{};
  Taps mPreviousReadOffsets{};
  std::array<float, kChannels> mWeights{};
};

// 8-point Lagrange read between cells index - 3 and index - 4 of the line's ring (fraction 0 gives
// cell index - 3 exactly); polynomials up to degree 7 in the cells are reproduced. Inline: the
// reverb's modulated reads run it three times per frame.
inline float LagrangeInterpolator8(const std::array<float, 8>& weights, const MultiChannelDelayLine& line,
                                   int index, float fraction) {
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
  const std::array<float, 8> cells = line.CellsBack(index);
  std::array<float, 8> terms;
  for (int k = 0; k < 8; ++k) {
    terms[k] = weights[k] * below[k] * above[k] * cells[k];
  }
  float sum = 0.0f;
  for (float term : terms) {
    sum += term;
  }
  return sum;
}

inline float MultiChannelDelayLine::ReadInterpolated(int channel, double offset, int tap) const {
  const double delay = offset - tap;
  const int whole = static_cast<int>(delay);
  const float fraction = static_cast<float>(delay - whole);
  return LagrangeInterpolator8(mWeights, *this, mPosition + channel * mCapacity - whole, fraction);
}

// The three modulated channels side by side, one lane each: every lane computes exactly what
// LagrangeInterpolator8 does for its channel, and the three chains of products and sums overlap.
inline MultiChannelDelayLine::Frame MultiChannelDelayLine::ReadModulated(const std::array<double, 3>& offsets) const {
  constexpr int kLanes = 4; // three used; four keeps each step one vector operation
  using Lanes = std::array<float, kLanes>;
  Lanes x{};
  std::array<Lanes, kChannels> cells{};
  for (int c = 0; c < 3; ++c) {
    const double delay = offsets[c] - mTaps[c];
    const int whole = static_cast<int>(delay);
    x[c] = static_cast<float>(delay - whole) + 3.0f;
    const std::array<float, kChannels> run = CellsBack(mPosition + c * mCapacity - whole);
    for (int k = 0; k < kChannels; ++k) {
      cells[k][c] = run[k];
    }
  }
  std::array<Lanes, kChannels> below;
  std::array<Lanes, kChannels> above;
  below[0].fill(1.0f);
  above[7].fill(1.0f);
  for (int k = 1; k < kChannels; ++k) {
    for (int c = 0; c < kLanes; ++c) {
      below[k][c] = below[k - 1][c] * (x[c] - static_cast<float>(k - 1));
      above[7 - k][c] = above[8 - k][c] * (x[c] - static_cast<float>(8 - k));
    }
  }
  Lanes sum{};
  for (int k = 0; k < kChannels; ++k) {
    for (int c = 0; c < kLanes; ++c) {
      sum[c] += mWeights[k] * below[k][c] * above[k][c] * cells[k][c];
    }
  }
  const float* buffer = mBuffer.data();
  Frame out;
  for (int c = 0; c < 3; ++c) {
    out[c] = sum[c];
  }
  for (int k = 3; k < kChannels; ++k) {
    out[k] = buffer[(mPosition + mReadOffsets[k]) & mMask];
  }
  return out;
}

} // namespace orvelle
