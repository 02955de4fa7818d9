#include "effects/delay/DelayLine.h"

#include "effects/delay/SoftBound.h"

#include <algorithm>
#include <cmath>

namespace orvelle {

void DelayLine::Resize(int length) {
  mLength = std::max(1, length);
  mSamples.resize(static_cast<size_t>(mLength), 0.0);
  mWriteIndex = 0;
}

void DelayLine::Clear() {
  std::fill(mSamples.begin(), mSamples.end(), 0.0);
  mWriteIndex = 0;
}

double DelayLine::ReadHermite(double delay) const {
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

  const int iPrev = i == 0 ? mLength - 1 : i - 1;
  const int iNext = i + 1 >= mLength ? i + 1 - mLength : i + 1;
  const int iNext2 = iNext + 1 >= mLength ? iNext + 1 - mLength : iNext + 1;
  const double xm1 = mSamples[static_cast<size_t>(iPrev)];
  const double x0 = mSamples[static_cast<size_t>(i)];
  const double x1 = mSamples[static_cast<size_t>(iNext)];
  const double x2 = mSamples[static_cast<size_t>(iNext2)];

  const double y = (((1.5 * (x0 - x1) + 0.5 * (x2 - xm1)) * f + (xm1 - 2.5 * x0 + 2.0 * x1 - 0.5 * x2)) * f +
                    0.5 * (x1 - xm1)) * f + x0;
  return std::isfinite(y) ? y : 0.0;
}

void DelayLine::Write(double value) {
  mSamples[static_cast<size_t>(mWriteIndex)] =
      std::isfinite(value) ? SoftBound(value, kSoftLimitKnee, kSoftLimitCeiling) : 0.0;
  if (++mWriteIndex >= mLength) mWriteIndex = 0;
}

} // namespace orvelle
