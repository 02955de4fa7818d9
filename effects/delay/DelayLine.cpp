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

void DelayLine::Write(double value) {
  mSamples[static_cast<size_t>(mWriteIndex)] =
      std::isfinite(value) ? SoftBound(value, kSoftLimitKnee, kSoftLimitCeiling) : 0.0;
  if (++mWriteIndex >= mLength) mWriteIndex = 0;
}

} // namespace orvelle
