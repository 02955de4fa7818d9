#include "effects/reverb/MultiChannelReverb.h"

#include "dsp/ConstexprMath.h"

#include <algorithm>
#include <cmath>

namespace orvelle {

namespace {

using Frame = MultiChannelDelayLine::Frame;
namespace cm = constexpr_math;

constexpr double kMaxRoomMs = 200.0;
constexpr double kMinRoomMs = 1.0;
constexpr double kMinDecayS = 0.01;
constexpr double kMaxDecayS = 1000.0;
constexpr double kModulationDepthMs = 2.0;
constexpr double kFadeSeconds = 0.02;
constexpr double kMinSampleRate = 1000.0;
constexpr double kMaxSampleRate = 768000.0;
constexpr double kFeedbackLineFactor = 1.6; // the feedback delays reach 1.354 rooms
constexpr double kLowShelfAboveLowCutHz = 100.0;
constexpr double kMinShelfGain = 0.001; // -60 dB per pass at most
// Bandwidth factors of the two shelves' slope: sqrt(2) - 1, and sqrt(s^2 + 1) - s with
// s = sinh(ln 2 / 2 x 1.8999686269529916).
constexpr double kLowShelfSlope = 0.41421356237309503;
constexpr double kHighShelfSlope = 0.51763809020504159;

// Random-length draws from fixed seeds, so a room always gets the same lengths.
constexpr RandomLengthDraws kDiffuserADraws = DrawRandomLengths(0x6DD09EE5u);
constexpr RandomLengthDraws kDiffuserBDraws = DrawRandomLengths(0x876753A5u);
constexpr RandomLengthDraws kDiffuserCDraws = DrawRandomLengths(0x5974DF44u);
constexpr RandomLengthDraws kDiffuserDDraws = DrawRandomLengths(0x8CDBF7E6u);
constexpr RandomLengthDraws kEarlyDraws = DrawRandomLengths(0x0BDDE171u);

// Feedback delay k is the room times 2^(e/16), e = +1, -1, +3, -3, +5, -5, +7, -7.
constexpr std::array<double, 8> kFeedbackRatios = {
    cm::Exp2(1.0 / 16.0), cm::Exp2(-1.0 / 16.0), cm::Exp2(3.0 / 16.0), cm::Exp2(-3.0 / 16.0),
    cm::Exp2(5.0 / 16.0), cm::Exp2(-5.0 / 16.0), cm::Exp2(7.0 / 16.0), cm::Exp2(-7.0 / 16.0)};

// cos(k pi / 8), sin(k pi / 8) for k = 1, 2, 3: the stereo spread over channel pairs.
constexpr float kSpreadCos[3] = {static_cast<float>(cm::Cos(cm::kPi / 8.0)), static_cast<float>(cm::Cos(cm::kPi / 4.0)),
                                 static_cast<float>(cm::Cos(3.0 * cm::kPi / 8.0))};
constexpr float kSpreadSin[3] = {static_cast<float>(cm::Sin(cm::kPi / 8.0)), static_cast<float>(cm::Sin(cm::kPi / 4.0)),
                                 static_cast<float>(cm::Sin(3.0 * cm::kPi / 8.0))};

// The Householder mix of eight channels: each gets -2/8 of the sum added.
constexpr float kHouseholderGain = -0.25f;
// Feedback channel k is fed from channel k + 5 (mod 8).
constexpr int kFeedbackChannelShift = 5;
// Early reflections gain per unit of Early Level.
constexpr double kEarlyGainPerLevel = 0.35;
// Modulation phase step per frame per Hz of rate, against the depth in samples and the
// square root of the room in seconds.
constexpr double kModulationRateScale = 0.0004;

// sin(120 degrees) / 2: the three modulation offsets are raised cosines 120 degrees apart.
constexpr double kHalfSin120 = 0.43301270189;

// NaN counts as the low end.
double Limited(double x, double low, double high) {
  if (!(x >= low)) {
    return low;
  }
  return x > high ? high : x;
}

double RoomMs(double room) { return Limited(room, kMinRoomMs, kMaxRoomMs); }
double DecayS(double decay) { return Limited(decay, kMinDecayS, kMaxDecayS); }

// Gain per pass of a loop one room long that loses 20 dB per decay time; the exponent is formed
// in single precision.
double LoopGain(double roomMs, double decayS) {
  const float exponentDb = -20.0f / static_cast<float>(DecayS(decayS)) * static_cast<float>(RoomMs(roomMs)) * 0.001f;
  return std::pow(10.0, static_cast<double>(exponentDb) * 0.05);
}

// Gain of the input into the network: the loop's loss per pass against its loss over 100 ms, so a
// longer tail is fed less.
double LateGain(double loopGain, double roomMs) {
  return std::sqrt((1.0 - loopGain) / (1.0 - std::pow(loopGain, 100.0 / RoomMs(roomMs)))) / 64.0;
}

// Unnormalised 8-point Hadamard mix in natural order, of every frame of a span: out k =
// sum_j (-1)^popcount(k & j) g_j, as three butterfly stages (pairs 1, 2 and 4 apart), all in one
// loop over the frames, so a frame's eight values stay in registers and the loop steps several
// frames at once.
void Hadamard8(MultiChannelDelayLine::Runs& runs, unsigned count) {
  const auto butterfly = [](float& a, float& b) {
    const float sum = a + b;
    b = a - b;
    a = sum;
  };
  for (unsigned j = 0; j < count; ++j) {
    std::array<float, 8> g;
    for (int k = 0; k < 8; ++k) {
      g[k] = runs[k][j];
    }
    for (int half : {1, 2, 4}) {
      for (int k = 0; k < 8; ++k) {
        if ((k & half) == 0) {
          butterfly(g[k], g[k + half]);
        }
      }
    }
    for (int k = 0; k < 8; ++k) {
      runs[k][j] = g[k];
    }
  }
}

// Spreads a stereo pair over four rotated channel pairs.
Frame SpreadToChannels(float l, float r) {
  Frame x;
  x[0] = l;
  x[1] = r;
  for (int k = 1; k <= 3; ++k) {
    x[2 * k] = kSpreadCos[k - 1] * l + kSpreadSin[k - 1] * r;
    x[2 * k + 1] = kSpreadCos[k - 1] * r - kSpreadSin[k - 1] * l;
  }
  return x;
}

// Folds the channel pairs of every frame of a span back to stereo with the inverse rotations,
// in place: channels 0 and 1 become left and right.
void FoldToStereo(MultiChannelDelayLine::Runs& o, unsigned count) {
  for (unsigned j = 0; j < count; ++j) {
    float a = o[0][j];
    float b = o[1][j];
    for (int k = 1; k <= 3; ++k) {
      a += kSpreadCos[k - 1] * o[2 * k][j] - kSpreadSin[k - 1] * o[2 * k + 1][j];
      b += kSpreadCos[k - 1] * o[2 * k + 1][j] + kSpreadSin[k - 1] * o[2 * k][j];
    }
    o[0][j] = a;
    o[1][j] = b;
  }
}

// A diffuser over a span, in place: every frame through the line, then optionally mixed.
template <bool kFading, bool kMix>
void Diffuse(MultiChannelDelayLine& line, MultiChannelDelayLine::Runs& runs, const float* progress, unsigned count) {
  line.PassRuns<kFading>(runs, progress, count);
  if constexpr (kMix) {
    Hadamard8(runs, count);
  }
}

} // namespace

MultiChannelReverb::MultiChannelReverb()
    : mFadedParams{&mDryLevel,       &mWetLevel, &mRoomSizeMs, &mDecayTimeS, &mEarlyLevel,
                   &mModulationRate, &mLowCutHz, &mLowDecayExponent, &mHighCutHz, &mHighDecayExponent} {
  // Finite modulation steps even if a block runs before SetupSampleRate.
  mModulationDepthSamples = kModulationDepthMs * 0.001 * mSampleRate;
}

void MultiChannelReverb::SetupSampleRate(double sampleRate) {
  mSampleRate = Limited(sampleRate, kMinSampleRate, kMaxSampleRate);
  mModulationDepthSamples = kModulationDepthMs * 0.001 * mSampleRate;
  const double maxRoom = kMaxRoomMs * 0.001 * mSampleRate;
  mDiffuserA.Allocate(maxRoom, 1.0 / 8.0);
  mDiffuserB.Allocate(maxRoom, 1.0);
  mDiffuserC.Allocate(maxRoom, 1.0 / 2.0);
  mDiffuserD.Allocate(maxRoom, 1.0 / 4.0);
  mFeedbackDelays.Allocate(kFeedbackLineFactor * maxRoom + mModulationDepthSamples, 1.0);
  mEarlyDelays.Allocate(maxRoom, 1.0 / 4.0);
  ClearState();
}

void MultiChannelReverb::Reset() {
  for (FadedParam* param : mFadedParams) {
    param->Commit();
  }
  ClearState();
  mFirstBlock = true;
}

void MultiChannelReverb::ClearState() {
  for (MultiChannelDelayLine* line :
       {&mDiffuserA, &mDiffuserB, &mDiffuserC, &mDiffuserD, &mFeedbackDelays, &mEarlyDelays}) {
    line->Clear();
  }
  mOutputHighPass.ClearState();
  mOutputLowPass.ClearState();
  mLowShelves.ClearState();
  mHighShelves.ClearState();
  mModulationPhase = 0.0;
}

void MultiChannelReverb::RunFaded(const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                                  unsigned n) {
  StartFaded(n);
  RenderFrames(inLeft, inRight, outLeft, outRight, 0, n);
}

void MultiChannelReverb::StartFaded(unsigned n) {
  const double window = mSampleRate * kFadeSeconds;
  const double start = mFadeProgress;
  double end = n / window + start;
  // The last block of a fade takes a shorter step so the fade ends exactly with it.
  double step = end >= 1.0 ? (1.0 - start) / n : 1.0 / window;
  if (start == 0.0) {
    bool changed = false;
    for (FadedParam* param : mFadedParams) {
      changed = param->Commit() || changed;
    }
    if (!changed) {
      step = 0.0;
      end = 0.0;
    }
  }
  StartBlock(FadeSpan{start, step, mFirstBlock, n});
  mFadeProgress = end >= 1.0 ? 0.0 : end;
  mFirstBlock = false;
}

void MultiChannelReverb::RenderFrames(const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                                      unsigned first, unsigned count) {
  for (unsigned done = 0; done < count; done += kSpanFrames) {
    const unsigned span = std::min(count - done, kSpanFrames);
    if (mBlock.mSpan.mStep != 0.0) {
      RenderSpan<true>(inLeft, inRight, outLeft, outRight, first + done, span);
    } else {
      RenderSpan<false>(inLeft, inRight, outLeft, outRight, first + done, span);
    }
  }
  if (first + count >= mBlock.mSpan.mFrames) {
    mModulationPhase -= std::floor(mModulationPhase);
  }
}

void MultiChannelReverb::UpdateDelayLengths(double roomSamples) {
  mDiffuserA.SetRandomLengths(kDiffuserADraws, roomSamples, false);
  mDiffuserB.SetRandomLengths(kDiffuserBDraws, roomSamples, true);
  mDiffuserC.SetRandomLengths(kDiffuserCDraws, roomSamples, true);
  mDiffuserD.SetRandomLengths(kDiffuserDDraws, roomSamples, true);
  MultiChannelDelayLine::Taps feedback;
  for (int k = 0; k < 8; ++k) {
    feedback[k] = -static_cast<int>(std::floor(kFeedbackRatios[k] * roomSamples));
  }
  mFeedbackDelays.SetTaps(feedback);
  mEarlyDelays.SetRandomLengths(kEarlyDraws, roomSamples, true);
}

void MultiChannelReverb::UpdateFilters(double loopGain) {
  // Angular frequency of a corner, kept inside (0, Nyquist) so every design stays stable.
  const auto angular = [this](double hz) {
    return 2.0 * cm::kPi * Limited(hz / mSampleRate, 0.000001, 0.4999);
  };
  // Half-bandwidth term of a shelf: alpha = sin w x (0.5 / u - 0.5 u).
  const auto shelfQ = [](double w, double slope) {
    const double u = std::tan(w * 0.5 * slope) * (1.0 + std::cos(w)) / std::sin(w);
    return 0.5 / u - 0.5 * u;
  };
  const auto shelfA = [loopGain](double exponent) {
    return static_cast<double>(static_cast<float>(std::sqrt(std::max(kMinShelfGain, std::pow(loopGain, exponent)))));
  };

  BiquadSection design;
  DesignBiquad(design, kBiquadHighPass, angular(mLowCutHz.mValue), 1.0, 1.0);
  mOutputHighPass.CopyCoefficients(design);
  DesignBiquad(design, kBiquadLowPass, angular(mHighCutHz.mValue), 1.0, 1.0);
  mOutputLowPass.CopyCoefficients(design);

  const double lowW = angular(static_cast<float>(mLowCutHz.mValue + kLowShelfAboveLowCutHz));
  DesignBiquad(design, kBiquadLowShelf, lowW, shelfQ(lowW, kLowShelfSlope), shelfA(mLowDecayExponent.mValue));
  mLowShelves.CopyCoefficients(design);
  const double highW = angular(static_cast<float>(mHighCutHz.mValue * 0.5));
  DesignBiquad(design, kBiquadHighShelf, highW, shelfQ(highW, kHighShelfSlope), shelfA(mHighDecayExponent.mValue));
  mHighShelves.CopyCoefficients(design);
}

void MultiChannelReverb::StartBlock(const FadeSpan& span) {
  const bool fading = span.mStep != 0.0;
  const double roomSamples = RoomMs(mRoomSizeMs.mTo) * 0.001 * mSampleRate;
  if (span.mFirstBlock) {
    UpdateDelayLengths(roomSamples);
  }
  if (fading && span.mStart == 0.0) {
    // The previous taps now hold the old lengths; every read crossfades to the new ones.
    UpdateDelayLengths(roomSamples);
  }

  mBlock.mSpan = span;
  mBlock.mLoopGain = {LoopGain(mRoomSizeMs.mFrom, mDecayTimeS.mFrom), LoopGain(mRoomSizeMs.mTo, mDecayTimeS.mTo)};
  mBlock.mLateGain = {LateGain(mBlock.mLoopGain.mFrom, mRoomSizeMs.mFrom),
                      LateGain(mBlock.mLoopGain.mTo, mRoomSizeMs.mTo)};
  mBlock.mEarlyGain = {kEarlyGainPerLevel * mEarlyLevel.mFrom, kEarlyGainPerLevel * mEarlyLevel.mTo};
  mBlock.mDry = {mDryLevel.mFrom, mDryLevel.mTo};
  mBlock.mWet = {mWetLevel.mFrom, mWetLevel.mTo};
  UpdateFilters(mBlock.mLoopGain.mTo);
  mBlock.mIncrement = std::sqrt(RoomMs(mRoomSizeMs.mValue) * 0.001) * mModulationRate.mValue *
                      kModulationRateScale / mModulationDepthSamples;
  mBlock.mTurnCos = std::cos(2.0 * cm::kPi * mBlock.mIncrement);
  mBlock.mTurnSin = std::sin(2.0 * cm::kPi * mBlock.mIncrement);
}

template <bool kFading>
void MultiChannelReverb::RenderSpan(const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                                    unsigned first, unsigned count) {
  SpanScratch& scratch = mScratch;
  PrepareSpan<kFading>(inLeft, inRight, first, count);

  // Input diffusion: two lines, each followed by a Hadamard mix.
  Diffuse<kFading, true>(mDiffuserA, scratch.mDiffused, scratch.mProgress.data(), count);
  Diffuse<kFading, true>(mDiffuserB, scratch.mDiffused, scratch.mProgress.data(), count);
  if (mFeedbackDelays.Filling()) {
    RunFeedback<kFading, true>(count);
  } else {
    RunFeedback<kFading, false>(count);
  }
  AddEarlyReflections<kFading>(count);
  // Output diffusion of the late and early sum.
  Diffuse<kFading, true>(mDiffuserC, scratch.mLate, scratch.mProgress.data(), count);
  Diffuse<kFading, false>(mDiffuserD, scratch.mLate, scratch.mProgress.data(), count);

  FoldToStereo(scratch.mLate, count);
  for (unsigned j = 0; j < count; ++j) {
    std::array<float, 2> sides = {scratch.mLate[0][j], scratch.mLate[1][j]};
    mOutputHighPass.Process(sides);
    mOutputLowPass.Process(sides);
    const FrameGains& g = scratch.mGains[j];
    outLeft[first + j] = g.mDry * inLeft[first + j] + g.mWet * sides[0];
    outRight[first + j] = g.mDry * inRight[first + j] + g.mWet * sides[1];
  }
}

template <bool kFading>
void MultiChannelReverb::PrepareSpan(const float* inLeft, const float* inRight, unsigned first, unsigned count) {
  const Block& block = mBlock;
  SpanScratch& scratch = mScratch;
  const auto gainsAt = [&block](double progress) {
    return FrameGains{block.mLoopGain.At(progress), block.mLateGain.At(progress), block.mEarlyGain.At(progress),
                      block.mDry.At(progress), block.mWet.At(progress)};
  };
  const FrameGains steady = gainsAt(0.0); // no fade: every frame at progress 0, the from values

  // The modulation oscillator turns by the same angle every frame: one sine and cosine for the
  // span's start, then a rotation per frame, whose rounding stays far below a float's.
  const double startAngle = 2.0 * cm::kPi * mModulationPhase;
  double cosine = std::cos(startAngle);
  double sine = std::sin(startAngle);
  const double depth = mModulationDepthSamples;

  for (unsigned j = 0; j < count; ++j) {
    const double progress = block.mSpan.mStart + (first + j) * block.mSpan.mStep;
    scratch.mProgress[j] = static_cast<float>(progress);
    const FrameGains g = kFading ? gainsAt(progress) : steady;
    scratch.mGains[j] = g;
    const Frame spread = SpreadToChannels(g.mLate * inLeft[first + j], g.mLate * inRight[first + j]);
    for (int k = 0; k < 8; ++k) {
      scratch.mDiffused[k][j] = spread[k];
    }

    // Three raised cosines 120 degrees apart.
    scratch.mOffsets[j] = {depth * (0.5 + 0.5 * cosine), depth * (0.5 - 0.25 * cosine + kHalfSin120 * sine),
                           depth * (0.5 - 0.25 * cosine - kHalfSin120 * sine)};
    mModulationPhase += block.mIncrement;
    const double turned = cosine * block.mTurnCos - sine * block.mTurnSin;
    sine = sine * block.mTurnCos + cosine * block.mTurnSin;
    cosine = turned;
  }
}

template <bool kFading, bool kFilling> void MultiChannelReverb::RunFeedback(unsigned count) {
  SpanScratch& scratch = mScratch;
  for (unsigned j = 0; j < count; ++j) {
    // The feedback delays are read before they advance: a tap t delays by 1 - t frames.
    Frame f = kFading ? mFeedbackDelays.ReadModulatedCrossfaded(scratch.mOffsets[j], scratch.mProgress[j])
                      : mFeedbackDelays.ReadModulated<kFilling>(scratch.mOffsets[j]);
    float sum = 0.0f;
    for (float v : f) {
      sum += v;
    }
    const float householder = kHouseholderGain * sum;
    for (float& v : f) {
      v += householder;
    }
    mLowShelves.Process(f);
    mHighShelves.Process(f);

    const float loopGain = scratch.mGains[j].mLoop;
    Frame feedback;
    for (int k = 0; k < 8; ++k) {
      const int from = (k + kFeedbackChannelShift) & 7;
      feedback[k] = loopGain * f[from] + scratch.mDiffused[from][j];
      scratch.mLate[k][j] = f[k];
    }
    mFeedbackDelays.Advance();
    mFeedbackDelays.Write<kFilling>(feedback);
  }
}

template <bool kFading> void MultiChannelReverb::AddEarlyReflections(unsigned count) {
  SpanScratch& scratch = mScratch;
  // The feedback network has taken the diffused input; the early delays now take it in place.
  Diffuse<kFading, true>(mEarlyDelays, scratch.mDiffused, scratch.mProgress.data(), count);
  // The gains side by side first, so each channel's sum steps several frames at once.
  MultiChannelDelayLine::Run gains;
  for (unsigned j = 0; j < count; ++j) {
    gains[j] = scratch.mGains[j].mEarly;
  }
  for (int k = 0; k < 8; ++k) {
    for (unsigned j = 0; j < count; ++j) {
      scratch.mLate[k][j] = scratch.mLate[k][j] + gains[j] * scratch.mDiffused[k][j];
    }
  }
}

} // namespace orvelle
