#include "effects/reverb/MultiChannelDelayLine.h"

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
  mCapacity = static_cast<int>(std::ceil(maxLengthSamples * lengthFactor) + 1.0) + static_cast<int>(kMaxRun);
  size_t size = 1;
  while (size < static_cast<size_t>(kChannels) * static_cast<size_t>(mCapacity)) {
    size *= 2;
  }
  mBuffer.resize(size, 0.0f);
  mPosition = 0;
  mMask = static_cast<int>(size - 1);
  mWritten = 0;
  UpdateReadOffsets();
}

void MultiChannelDelayLine::SetTaps(const Taps& taps) {
  mPreviousTaps = mTaps;
  mTaps = taps;
  UpdateReadOffsets();
}

void MultiChannelDelayLine::UpdateReadOffsets() {
  for (int k = 0; k < kChannels; ++k) {
    mChannelOffsets[k] = k * mCapacity;
    mReadOffsets[k] = k * mCapacity + mTaps[k];
    mPreviousReadOffsets[k] = k * mCapacity + mPreviousTaps[k];
  }
}

void MultiChannelDelayLine::SetRandomLengths(const RandomLengthDraws& draws, double roomSamples,
                                             bool makeShortestZero) {
  Taps taps{};
  for (int i = 0; i < kChannels; ++i) {
    const double share = draws.mShares[static_cast<size_t>(i)];
    const int delay = static_cast<int>(std::floor((share + i) * roomSamples * mLengthFactor * 0.125));
    // Inside-out shuffle: channel i takes a random earlier channel's tap and hands it the new one.
    const uint32_t j = draws.mSwaps[static_cast<size_t>(i)];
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

void MultiChannelDelayLine::CopyIntoRing(int index, const float* from, unsigned count) {
  // In pieces that end at the ring's end (more than two only for a ring shorter than a run).
  auto start = static_cast<size_t>(index & mMask);
  for (size_t done = 0; done < count;) {
    const size_t piece = std::min(count - done, mBuffer.size() - start);
    std::copy(from + done, from + done + piece, mBuffer.begin() + static_cast<std::ptrdiff_t>(start));
    done += piece;
    start = 0;
  }
}

void MultiChannelDelayLine::CopyFromRing(int index, float* to, unsigned count) const {
  const float* buffer = mBuffer.data();
  auto start = static_cast<size_t>(index & mMask);
  for (size_t done = 0; done < count;) {
    const size_t piece = std::min(count - done, mBuffer.size() - start);
    std::copy(buffer + start, buffer + start + piece, to + done);
    done += piece;
    start = 0;
  }
}

template <bool kFading> void MultiChannelDelayLine::PassRuns(Runs& runs, const float* progress, unsigned count) {
  // Frame j is written at position + 1 + j; a channel's writes reach at most a run into the
  // next channel's oldest cells, which the extra run of capacity keeps out of every tap's reach.
  const int first = mPosition + 1;
  for (int k = 0; k < kChannels; ++k) {
    Run& run = runs[static_cast<size_t>(k)];
    CopyIntoRing(first + mChannelOffsets[k], run.data(), count);
    if constexpr (kFading) {
      Run previous;
      CopyFromRing(first + mPreviousReadOffsets[k], previous.data(), count);
      SilenceUnwritten(previous.data(), mPreviousTaps[k], count);
      CopyFromRing(first + mReadOffsets[k], run.data(), count);
      SilenceUnwritten(run.data(), mTaps[k], count);
      for (unsigned j = 0; j < count; ++j) {
        run[j] = previous[j] + (run[j] - previous[j]) * progress[j];
      }
    } else {
      CopyFromRing(first + mReadOffsets[k], run.data(), count);
      SilenceUnwritten(run.data(), mTaps[k], count);
    }
  }
  mPosition = (mPosition + static_cast<int>(count)) & mMask;
  mWritten = std::min(mWritten + static_cast<int>(count), mCapacity);
}

void MultiChannelDelayLine::SilenceUnwritten(float* run, int tap, unsigned count) const {
  // Frame j reads what frame j + tap of this run wrote; the first frame written since the clear
  // is frame -mWritten.
  const int unwritten = -tap - mWritten;
  if (unwritten > 0) {
    std::fill_n(run, std::min(static_cast<unsigned>(unwritten), count), 0.0f);
  }
}

template void MultiChannelDelayLine::PassRuns<false>(Runs&, const float*, unsigned);
template void MultiChannelDelayLine::PassRuns<true>(Runs&, const float*, unsigned);

MultiChannelDelayLine::Frame MultiChannelDelayLine::ReadModulatedCrossfaded(const std::array<double, 3>& offsets,
                                                                            float progress) const {
  Frame out = ReadCrossfaded(progress);
  for (int k = 0; k < 3; ++k) {
    const float previous = ReadInterpolated(k, offsets[k], mPreviousTaps[k]);
    out[k] = previous + (ReadInterpolated(k, offsets[k], mTaps[k]) - previous) * progress;
  }
  return out;
}

} // namespace orvelle
