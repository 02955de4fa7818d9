#pragma once
// One circular line of the stereo delay: 64-bit samples, cubic Hermite reads, guarded writes.
// A clear only restarts the count of cells written since; a cell not written since reads as 0,
// so emptying a line of seconds costs no more than a few stores. Once the writes have gone all
// the way round, reads take the plain path again.
#include <algorithm>
#include <cmath>
#include <vector>

#include "effects/delay/SoftBound.h"

namespace orvelle {

class DelayLine {
public:
  // UI thread, audio stopped; the only operation that allocates. Samples added by growing are 0,
  // kept ones keep their values until Clear. The write index goes back to 0.
  void Resize(int length);

  // Every sample reads as 0 from now on until written again; write index 0. A few stores, so
  // the audio thread may call it. Audio thread or audio stopped.
  void Clear();

  int Length() const { return mLength; }

  // Sample `delay` frames back from the slot written next, interpolated; a delay below 2 reads at
  // 2 and one beyond the line wraps modulo its length. A non-finite result reads as 0.
  // Requires Length() > 0. Inline: every line is read at least once per frame.
  double ReadHermite(double delay) const;

  // Stores value (0 when not finite, softly bounded, see below) and advances the write index.
  // Inline, like the reads.
  void Write(double value);

  // Values written are softly bounded (SoftBound), so a loud input on top of the fed-back sound
  // cannot build past the ceiling. A single repeat of the input (soft-clipped to ±1) stays below
  // the knee.
  static constexpr double kSoftLimitKnee = 1.0;
  static constexpr double kSoftLimitCeiling = 2.0;

private:
  // A cell that holds what was last written to it: those below mReadable, which reaches the
  // length once the writes since the last clear have gone all the way round.
  double Cell(int index) const { return index < mReadable ? mSamples[static_cast<size_t>(index)] : 0.0; }

  std::vector<double> mSamples;
  int mLength = 0;
  int mWriteIndex = 0;
  int mReadable = 0; // cells 0 .. mReadable - 1 were written since the last clear
};

inline double DelayLine::ReadHermite(double delay) const {
  const double length = static_cast<double>(mLength);
  const double d = std::max(2.0, delay);
  // A delay within the line wraps with one addition; a longer one (a synced time beyond the
  // line) with fmod, which costs the same for any delay. Both give the same position.
  double position = static_cast<double>(mWriteIndex) - d;
  if (!(position > -length)) position = std::fmod(position, length);
  if (position < 0.0) position += length;
  if (!(position >= 0.0)) position = 0.0; // a non-finite delay
  int i = static_cast<int>(position);
  const double f = position - static_cast<double>(i);
  if (i >= mLength) i -= mLength; // position rounded up to the length itself

  double xm1;
  double x0;
  double x1;
  double x2;
  if (i >= 1 && i + 2 < mReadable) { // four written cells in a row, as for all but a few reads
    const double* samples = mSamples.data();
    xm1 = samples[i - 1];
    x0 = samples[i];
    x1 = samples[i + 1];
    x2 = samples[i + 2];
  } else {
    const int iPrev = i == 0 ? mLength - 1 : i - 1;
    const int iNext = i + 1 >= mLength ? i + 1 - mLength : i + 1;
    const int iNext2 = iNext + 1 >= mLength ? iNext + 1 - mLength : iNext + 1;
    xm1 = Cell(iPrev);
    x0 = Cell(i);
    x1 = Cell(iNext);
    x2 = Cell(iNext2);
  }

  const double y = (((1.5 * (x0 - x1) + 0.5 * (x2 - xm1)) * f + (xm1 - 2.5 * x0 + 2.0 * x1 - 0.5 * x2)) * f +
                    0.5 * (x1 - xm1)) * f + x0;
  return std::isfinite(y) ? y : 0.0;
}

inline void DelayLine::Write(double value) {
  mSamples[static_cast<size_t>(mWriteIndex)] =
      std::isfinite(value) ? SoftBound(value, kSoftLimitKnee, kSoftLimitCeiling) : 0.0;
  if (++mWriteIndex >= mLength) {
    mWriteIndex = 0;
    mReadable = mLength;
  } else if (mReadable < mLength) {
    mReadable = mWriteIndex; // since the clear, every cell below the write index was written
  }
}

} // namespace orvelle
