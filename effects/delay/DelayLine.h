#pragma once
// One circular line of the stereo delay: 64-bit samples, cubic Hermite reads, guarded writes.
#include <vector>

namespace orvelle {

class DelayLine {
public:
  // UI thread, audio stopped; the only operation that allocates. Samples added by growing are 0,
  // kept ones keep their values until Clear. The write index goes back to 0.
  void Resize(int length);

  // All samples 0, write index 0. Audio thread or audio stopped.
  void Clear();

  int Length() const { return mLength; }

  // Sample `delay` frames back from the slot written next, interpolated; a delay below 2 reads at
  // 2 and one beyond the line wraps modulo its length. A non-finite result reads as 0.
  // Requires Length() > 0.
  double ReadHermite(double delay) const;

  // Stores value (0 when not finite, softly bounded, see below) and advances the write index.
  void Write(double value);

  // Values written are softly bounded (SoftBound), so a loud input on top of the fed-back sound
  // cannot build past the ceiling. A single repeat of the input (soft-clipped to ±1) stays below
  // the knee.
  static constexpr double kSoftLimitKnee = 1.0;
  static constexpr double kSoftLimitCeiling = 2.0;

private:
  std::vector<double> mSamples;
  int mLength = 0;
  int mWriteIndex = 0;
};

} // namespace orvelle
