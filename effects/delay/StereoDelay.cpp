/*
 * Joins four delay lines, three feedback stages, four time smoothers, one input saturator and a
 * loop ramp into one stereo delay. The setters only store atomic requests and mark them changed.
 * TakeRequests, run at the start of Init, Reset and every Process, hands those requests to the
 * stages, smoothers and ramp. Process then saturates the input, ticks every smoother and routes
 * reads and writes by mode.
 */
#include "effects/delay/StereoDelay.h"

#include <cmath>

#include "params/ParamRanges.h"

namespace orvelle {

namespace {
constexpr double kLoopRampSeconds = 0.005;
constexpr double kFallbackSampleRate = 48000.0;
// Bounds the line allocation whatever rate arrives.
constexpr double kMinSampleRate = 1000.0;
constexpr double kMaxSampleRate = 768000.0;
} // namespace

void StereoDelay::Init(double sampleRate, double seconds) {
  // A rate outside 1 kHz..768 kHz, or NaN, becomes 48 kHz before it sizes the lines.
  if (!(sampleRate >= kMinSampleRate && sampleRate <= kMaxSampleRate)) sampleRate = kFallbackSampleRate;
  mSampleRate = sampleRate;
  // Taking requests before the smoothers' Init lets that Init start each line at its latest
  // requested time instead of gliding there.
  TakeRequests();

  // At 48 kHz and 2.5 s, each of the four lines gets 120000 + 4 = 120004 cells.
  const int length = static_cast<int>(sampleRate * ClampParameter(seconds, 0.0, 60.0)) + 4;
  for (DelayLine* line : {&mLineA, &mLineB, &mLineC, &mLineD}) line->Resize(length);
  for (DelayFeedbackStage* stage : {&mStage1, &mStage2, &mStage3}) {
    stage->SetSampleRate(sampleRate);
    stage->ClearState();
  }
  for (DelayTimeSmoother* smoother : {&mSmootherA, &mSmootherB, &mSmootherC, &mSmootherD}) smoother->Init(sampleRate);
  mSaturator.Init(sampleRate);
}

void StereoDelay::SetFilterOn(bool on) {
  for (DelayFeedbackStage* stage : {&mStage1, &mStage2, &mStage3}) stage->SetFilterOn(on);
}

void StereoDelay::Reset() {
  TakeRequests();
  for (DelayLine* line : {&mLineA, &mLineB, &mLineC, &mLineD}) line->Clear();
  for (DelayFeedbackStage* stage : {&mStage1, &mStage2, &mStage3}) stage->ClearState();
  for (DelayTimeSmoother* smoother : {&mSmootherA, &mSmootherB, &mSmootherC, &mSmootherD}) smoother->Reset();
  mSaturator.Reset();
}

void StereoDelay::SetLeftDelay(double samples) {
  mRequests.mLeftDelay.store(samples, std::memory_order_relaxed);
  MarkChanged();
}

void StereoDelay::SetRightDelay(double samples) {
  mRequests.mRightDelay.store(samples, std::memory_order_relaxed);
  MarkChanged();
}

void StereoDelay::SetFeedbackGain(double gain) {
  mRequests.mFeedbackGain.store(gain, std::memory_order_relaxed);
  MarkChanged();
}

void StereoDelay::SetDrive(double percent) {
  mRequests.mDrive.store(ClampParameter(percent / kPercentRange.max, kUnitRange), std::memory_order_relaxed);
  MarkChanged();
}

void StereoDelay::SetFilterCutoffs(double lowPassHz, double highPassHz) {
  mRequests.mLowPassHz.store(lowPassHz, std::memory_order_relaxed);
  mRequests.mHighPassHz.store(highPassHz, std::memory_order_relaxed);
  MarkChanged();
}

void StereoDelay::SetMode(double value) {
  mRequests.mMode.store(static_cast<int>(ClampParameter(value, kDelayDual, kDelayCascade)), std::memory_order_relaxed);
  MarkChanged();
}

void StereoDelay::SetLoop(double value) {
  mRequests.mLoop.store(value >= 0.5, std::memory_order_relaxed);
  MarkChanged();
}

void StereoDelay::SetTimeMode(double value) {
  mRequests.mTimeMode.store(value >= 0.5 ? kDelayFade : kDelayTape, std::memory_order_relaxed);
  MarkChanged();
}

void StereoDelay::TakeRequests() {
  // The relaxed load skips the exchange on frames with nothing pending. The acquire exchange
  // clears the flag and orders the loads below after it.
  if (!mRequests.mChanged.load(std::memory_order_relaxed)) return;
  if (!mRequests.mChanged.exchange(false, std::memory_order_acquire)) return;

  mMode = mRequests.mMode.load(std::memory_order_relaxed);
  const double gain = mRequests.mFeedbackGain.load(std::memory_order_relaxed);
  const double drive = mRequests.mDrive.load(std::memory_order_relaxed);
  const double lowPassHz = mRequests.mLowPassHz.load(std::memory_order_relaxed);
  const double highPassHz = mRequests.mHighPassHz.load(std::memory_order_relaxed);
  for (DelayFeedbackStage* stage : {&mStage1, &mStage2, &mStage3}) {
    stage->SetFeedbackGain(gain);
    stage->SetDrive(drive);
    stage->SetCutoffs(lowPassHz, highPassHz);
  }

  const auto timeMode = static_cast<EDelayTimeMode>(mRequests.mTimeMode.load(std::memory_order_relaxed));
  for (DelayTimeSmoother* smoother : {&mSmootherA, &mSmootherB, &mSmootherC, &mSmootherD}) smoother->SetMode(timeMode);

  // The ramp length is 5 ms of frames, 240 at 48 kHz. The ramp restarts only when the loop flag
  // flips.
  mLoopRamp.SetLoop(mRequests.mLoop.load(std::memory_order_relaxed), static_cast<int>(mSampleRate * kLoopRampSeconds));

  const double left = mRequests.mLeftDelay.load(std::memory_order_relaxed);
  // Only a changed time reaches SetTarget. Left drives lines A and C and right drives B and D, so
  // in Cascade each side's echo takes the left time plus the right.
  if (left != mTakenLeftDelay) {
    mTakenLeftDelay = left;
    mSmootherA.SetTarget(left);
    mSmootherC.SetTarget(left);
  }
  const double right = mRequests.mRightDelay.load(std::memory_order_relaxed);
  if (right != mTakenRightDelay) {
    mTakenRightDelay = right;
    mSmootherB.SetTarget(right);
    mSmootherD.SetTarget(right);
  }
}

void StereoDelay::WriteLine(DelayLine& line, double read, double input, DelayFeedbackStage& stage, double m) {
  // m blends the write: 0 stores feedback plus input, 1 writes the read back unchanged and so
  // holds the loop, and 0.5 writes their average.
  const double t = stage.FeedbackPath(read) + input;
  line.Write(t + (read - t) * m);
}

DelayFrame StereoDelay::Process(double left, double right) {
  if (mLineA.Length() == 0) return {0.0, 0.0};
  TakeRequests();

  // A non-finite input would leave the saturator's envelope NaN for good.
  const double l = mSaturator.Process(std::isfinite(left) ? left : 0.0);
  const double r = mSaturator.Process(std::isfinite(right) ? right : 0.0);

  // All four smoothers tick every frame, even in modes that read only A or only A and B, so C and
  // D keep tracking their targets.
  mSmootherA.Tick();
  mSmootherB.Tick();
  mSmootherC.Tick();
  mSmootherD.Tick();

  switch (mMode) {
    case kDelayDual: {
      // The ramp advances once per line, so B uses the step after A's.
      const double ra = mSmootherA.ReadLine(mLineA);
      WriteLine(mLineA, ra, l, mStage1, mLoopRamp.Next());
      const double ya = mStage1.ShapeOutput(ra);
      const double rb = mSmootherB.ReadLine(mLineB);
      WriteLine(mLineB, rb, r, mStage2, mLoopRamp.Next());
      return {ya, mStage2.ShapeOutput(rb)};
    }
    case kDelayPingPong: {
      const double ra = mSmootherA.ReadLine(mLineA);
      const double rb = mSmootherB.ReadLine(mLineB);
      const double m = mLoopRamp.Next();
      // The mono input plus B's fed-back read enters A, and B takes A's read, so each repeat
      // alternates sides. Only mStage1 feeds back here.
      const double t = mStage1.FeedbackPath(rb) + (l + r) * 0.5;
      mLineA.Write(t + (ra - t) * m);
      mLineB.Write(ra + (rb - ra) * m);
      return {mStage1.ShapeOutput(ra), mStage2.ShapeOutput(rb)};
    }
    case kDelaySingle: {
      // The right input reaches only the saturator's envelope; line A alone feeds both outputs.
      const double ra = mSmootherA.ReadLine(mLineA);
      WriteLine(mLineA, ra, l, mStage1, mLoopRamp.Next());
      const double y = mStage1.ShapeOutput(ra);
      return {y, y};
    }
    case kDelayCascade:
      return ProcessCascade(l, r);
    default:
      return {0.0, 0.0};
  }
}

DelayFrame StereoDelay::ProcessCascade(double l, double r) {
  const double m = mLoopRamp.Next();

  // A held loop blends A towards B's read, not its own.
  const double ra = mSmootherA.ReadLine(mLineA);
  const double rb = mSmootherB.ReadLine(mLineB);
  // Each side is two lines in series: A takes the input plus B's fed-back read, B takes A's read,
  // and the output comes from B. An echo therefore arrives after A's time plus B's.
  mLineB.Write(ra + (rb - ra) * m);
  const double tl = mStage1.FeedbackPath(rb) + l;
  mLineA.Write(tl + (rb - tl) * m);

  const double rc = mSmootherC.ReadLine(mLineC);
  const double rd = mSmootherD.ReadLine(mLineD);
  mLineD.Write(rc + (rd - rc) * m);
  // The right side repeats this with C, D and the third stage, whose filter states stay apart from
  // the left's.
  const double tr = mStage3.FeedbackPath(rd) + r;
  mLineC.Write(tr + (rd - tr) * m);

  return {mStage1.ShapeOutput(rb), mStage3.ShapeOutput(rd)};
}

} // namespace orvelle
