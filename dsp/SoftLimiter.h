#pragma once
// Output limiter of the sections: a peak follower (fast attack, slow release) over main, aux and
// their difference scales both channels into a soft saturating curve. Audio thread.

namespace orvelle {

struct SoftLimiter {
  float mPeak = 0.5f; // owners set 0.5 at their Init

  // Limits both buffers in place after multiplying them by gain. A non-finite sample leaves the
  // peak untouched and comes out as silence, so one bad sample cannot stall the follower.
  void Process(float* main, float* aux, int n, float gain);
};

} // namespace orvelle
