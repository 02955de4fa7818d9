#include "effects/delay/DelayLine.h"

#include <algorithm>

namespace orvelle {

void DelayLine::Resize(int length) {
  // What the line reads as is what it keeps: cells not written since the last clear become 0.
  std::fill(mSamples.begin() + mReadable, mSamples.begin() + mLength, 0.0);
  mLength = std::max(1, length);
  mSamples.resize(static_cast<size_t>(mLength), 0.0);
  mWriteIndex = 0;
  mReadable = mLength;
}

void DelayLine::Clear() {
  mWriteIndex = 0;
  mReadable = 0;
}

} // namespace orvelle
