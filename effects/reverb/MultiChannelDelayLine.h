#pragma once
// Eight delay channels sharing one power-of-two float ring: channel k's cell for offset t
// (t <= 0, 0 = the frame just written) is buffer[(position + k * capacity + t) & mask], so the
// channels occupy consecutive stretches that slide together. Each channel has a current tap and
// the tap it had before the last change, so reads can crossfade between the two.
// A clear only restarts the count of frames written since; a cell written before it reads as 0,
// so emptying the ring costs a few stores however long it is. Once a channel's stretch has been
// written again all the way back, the count stops and reads take the plain path.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "effects/reverb/MersenneTwister32.h"

namespace orvelle {

// What a seed decides about a line's random lengths: channel i's share (0 <= share < 1) of the
// i-th eighth of the room, and the channel 0..i it trades places with. The room does not enter,
// so the draws are made once, at compile time, not at every change of lengths.
struct RandomLengthDraws {
  std::array<float, 8> mShares{};
  std::array<uint32_t, 8> mSwaps{};
};

constexpr RandomLengthDraws DrawRandomLengths(uint32_t seed) {
  MersenneTwister32 random(seed);
  RandomLengthDraws draws;
  for (uint32_t i = 0; i < 8; ++i) {
    draws.mShares[i] = static_cast<float>(random.Next() >> 8) * 0x1p-24f;
    draws.mSwaps[i] = random.NextBelow(i + 1);
  }
  return draws;
}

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
  // longer so PassRuns never writes over a cell another channel still has to read, and empties
  // it. UI thread only: the one place that allocates.
  void Allocate(double maxLengthSamples, double lengthFactor);
  // Every cell reads as 0 until written again. A few stores: the audio thread may call it.
  void Clear() { mWritten = 0; }
  // Some cell within a tap's reach has not been written since the last clear. Only a clear
  // starts it, so a caller may decide once for a run of frames which reads and writes to use.
  bool Filling() const { return mWritten < mCapacity; }

  // New taps; the old ones become the previous taps that crossfaded reads start from.
  void SetTaps(const Taps& taps);
  // Stratified random taps: channel i's delay lies in [i, i + 1) eighths of room x length factor
  // before a shuffle; the same draws and room always give the same taps. With makeShortestZero
  // every delay is shortened by the shortest one. Audio thread, no allocation.
  void SetRandomLengths(const RandomLengthDraws& draws, double roomSamples, bool makeShortestZero);

  // Moves on one frame; the position wraps with the mask, so it never overflows however long
  // the stream runs.
  void Advance() { mPosition = (mPosition + 1) & mMask; }
  // The frame at the position; once per frame, after Advance. kFilling false (only while not
  // Filling()) skips counting the frames written.
  template <bool kFilling = true> void Write(const Frame& x) {
    float* buffer = mBuffer.data();
    for (int k = 0; k < kChannels; ++k) {
      buffer[(mPosition + mChannelOffsets[k]) & mMask] = x[k];
    }
    if constexpr (kFilling) {
      mWritten = std::min(mWritten + 1, mCapacity);
    }
  }

  // count frames (at most kMaxRun) through the line in place, one channel at a time: the same
  // as Advance, Write and Read (ReadCrossfaded at progress[j] when kFading) for each frame, with
  // each channel's writes and reads contiguous copies.
  template <bool kFading> void PassRuns(Runs& runs, const float* progress, unsigned count);

  // All channels at the current taps.
  Frame Read() const { return ReadTaps(mReadOffsets, mTaps); }
  // Previous taps + (current - previous) x progress.
  Frame ReadCrossfaded(float progress) const {
    const Frame previous = ReadTaps(mPreviousReadOffsets, mPreviousTaps);
    const Frame current = Read();
    Frame out;
    for (int k = 0; k < kChannels; ++k) {
      out[k] = previous[k] + (current[k] - previous[k]) * progress;
    }
    return out;
  }
  // Channels 0..2 read by 8-point Lagrange interpolation at offsets[k] frames beyond their taps
  // (current taps only), channels 3..7 as Read. kFilling must be Filling().
  template <bool kFilling> Frame ReadModulated(const std::array<double, 3>& offsets) const;
  // As ReadModulated, each channel crossfaded from the previous to the current taps.
  Frame ReadModulatedCrossfaded(const std::array<double, 3>& offsets, float progress) const;

  int Position() const { return mPosition; }
  const std::array<float, kChannels>& LagrangeWeights() const { return mWeights; }

  // Eight consecutive cells of a channel, age .. age + 7 frames before the newest, newest first
  // (cells[k] is age + k frames old).
  std::array<float, kChannels> CellsBack(int channel, int age) const {
    return Filling() ? CellsBackAs<true>(channel, age) : CellsBackAs<false>(channel, age);
  }

private:
  // A raw cell of the ring; any index is wrapped into it.
  float Cell(int index) const { return mBuffer.data()[index & mMask]; }
  // A cell age frames older than the newest (a tap t is -t frames old) was written since the
  // last clear.
  bool Written(int age) const { return age < mWritten; }
  // Every channel at the given offsets from the position, which are its taps plus its start.
  Frame ReadTaps(const Taps& offsets, const Taps& taps) const {
    const float* buffer = mBuffer.data();
    Frame out;
    for (int k = 0; k < kChannels; ++k) {
      out[k] = buffer[(mPosition + offsets[k]) & mMask];
    }
    if (Filling()) {
      for (int k = 0; k < kChannels; ++k) {
        if (!Written(-taps[k])) {
          out[k] = 0.0f;
        }
      }
    }
    return out;
  }
  template <bool kFilling> std::array<float, kChannels> CellsBackAs(int channel, int age) const {
    std::array<float, kChannels> cells;
    const int index = mPosition + mChannelOffsets[channel] - age;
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
    if constexpr (kFilling) {
      for (int k = 0; k < kChannels; ++k) {
        if (!Written(age + k)) {
          cells[k] = 0.0f;
        }
      }
    }
    return cells;
  }
  // Frame j of a run read at tap: 0 where it reaches back before the last clear.
  void SilenceUnwritten(float* run, int tap, unsigned count) const;
  // count cells from ring index `index` on (wrapped), from or into a run.
  void CopyIntoRing(int index, const float* from, unsigned count);
  void CopyFromRing(int index, float* to, unsigned count) const;
  float ReadInterpolated(int channel, double offset, int tap) const;
  void UpdateReadOffsets();

  int mCapacity = 0; // cells per channel
  int mWritten = 0;  // frames written since the last clear, up to the capacity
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

// 8-point Lagrange read between cells[3] and cells[4] of eight consecutive cells, newest first
// (fraction 0 gives cells[3] exactly); polynomials up to degree 7 in the cells are reproduced.
inline float LagrangeInterpolator8(const std::array<float, 8>& weights, const std::array<float, 8>& cells,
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
  return LagrangeInterpolator8(mWeights, CellsBack(channel, whole), fraction);
}

// The three modulated channels side by side, one lane each: every lane computes exactly what
// LagrangeInterpolator8 does for its channel, and the three chains of products and sums overlap.
template <bool kFilling>
inline MultiChannelDelayLine::Frame MultiChannelDelayLine::ReadModulated(const std::array<double, 3>& offsets) const {
  constexpr int kLanes = 4; // three used; four keeps each step one vector operation
  using Lanes = std::array<float, kLanes>;
  Lanes x{};
  std::array<Lanes, kChannels> cells{};
  for (int c = 0; c < 3; ++c) {
    const double delay = offsets[c] - mTaps[c];
    const int whole = static_cast<int>(delay);
    x[c] = static_cast<float>(delay - whole) + 3.0f;
    const std::array<float, kChannels> run = CellsBackAs<kFilling>(c, whole);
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
    out[k] = kFilling && !Written(-mTaps[k]) ? 0.0f : buffer[(mPosition + mReadOffsets[k]) & mMask];
  }
  return out;
}

} // namespace orvelle
