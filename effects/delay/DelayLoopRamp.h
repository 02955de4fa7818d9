#pragma once
// The blend between a normal line write (0) and writing back what was just read (1, a held
// loop), ramped over a few milliseconds whenever Delay Loop changes.

namespace orvelle {

class DelayLoopRamp {
public:
  // A change of the loop flag restarts the ramp over rampLength steps.
  void SetLoop(bool on, int rampLength) {
    if (on == mLoopOn) return;
    mActive = true;
    mCounter = 0;
    mLength = rampLength > 0 ? rampLength : 1;
    mLoopOn = on;
  }

  // The next blend value; one step per call.
  double Next() {
    if (!mActive) return mLoopOn ? 1.0 : 0.0;
    ++mCounter;
    double v = static_cast<double>(mCounter) / mLength;
    if (v >= 1.0) {
      v = 1.0;
      mActive = false;
    }
    return mLoopOn ? v : 1.0 - v;
  }

private:
  bool mLoopOn = false;
  bool mActive = false;
  int mCounter = 0;
  int mLength = 240;
};

} // namespace orvelle
