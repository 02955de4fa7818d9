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

// Random-length seeds; fixed, so a room always gets the same lengths.
constexpr uint32_t kSeedDiffuserA = 0x6DD09EE5u;
constexpr uint32_t kSeedDiffuserB = 0x876753A5u;
constexpr uint32_t kSeedDiffuserC = 0x5974DF44u;
constexpr uint32_t kSeedDiffuserD = 0x8CDBF7E6u;
constexpr uint32_t kSeedEarly = 0x0BDDE171u;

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

// Unnormalised 8-point Hadamard mix in natural order: out k = sum_j (-1)^popcount(k & j) g_j.
void Hadamard8(Frame& g) {
  for (int span = 1; span < 8; span *= 2) {
    for (int i = 0; i < 8; i += 2 * span) {
      for (int j = i; j < i + span; ++j) {
        const float a = g[j];
        const float b = g[j + span];
        g[j] = a + b;
        g[j + span] = a - b;
      }
    }
  }
}

float Lerp(double from, double to, double progress) { return static_cast<float>(from + (to - from) * progress); }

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

struct StereoPair {
  float mLeft;
  float mRight;
};

// Folds the channel pairs back to stereo with the inverse rotations.
StereoPair FoldToStereo(const Frame& o) {
  float a = o[0];
  float b = o[1];
  for (int k = 1; k <= 3; ++k) {
    a += kSpreadCos[k - 1] * o[2 * k] - kSpreadSin[k - 1] * o[2 * k + 1];
    b += kSpreadCos[k - 1] * o[2 * k + 1] + kSpreadSin[k - 1] * o[2 * k];
  }
  return {a, b};
}

// One frame through a line: advance, write, then read (crossfading to new lengths while fading).
Frame PassLine(MultiChannelDelayLine& line, const Frame& in, bool fading, float progress) {
  line.Advance();
  line.Write(in);
  return fading ? line.ReadCrossfaded(progress) : line.Read();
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
  for (BiquadSection& section : mOutputFilters) {
    section.ClearState();
  }
  for (BiquadSection& section : mLowShelves) {
    section.ClearState();
  }
  for (BiquadSection& section : mHighShelves) {
    section.ClearState();
  }
  mModulationPhase = 0.0;
}

void MultiChannelReverb::RunFaded(const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                                  unsigned n) {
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
  RenderBlock(inLeft, inRight, outLeft, outRight, FadeSpan{start, step, mFirstBlock, n});
  mFadeProgress = end >= 1.0 ? 0.0 : end;
  mFirstBlock = false;
}

void MultiChannelReverb::UpdateDelayLengths(double roomSamples) {
  mDiffuserA.SetRandomLengths(kSeedDiffuserA, roomSamples, false);
  mDiffuserB.SetRandomLengths(kSeedDiffuserB, roomSamples, true);
  mDiffuserC.SetRandomLengths(kSeedDiffuserC, roomSamples, true);
  mDiffuserD.SetRandomLengths(kSeedDiffuserD, roomSamples, true);
  MultiChannelDelayLine::Taps feedback;
  for (int k = 0; k < 8; ++k) {
    feedback[k] = -static_cast<int>(std::floor(kFeedbackRatios[k] * roomSamples));
  }
  mFeedbackDelays.SetTaps(feedback);
  mEarlyDelays.SetRandomLengths(kSeedEarly, roomSamples, true);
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

  DesignBiquad(mOutputFilters[0], kBiquadHighPass, angular(mLowCutHz.mValue), 1.0, 1.0);
  mOutputFilters[1].CopyCoefficients(mOutputFilters[0]);
  DesignBiquad(mOutputFilters[2], kBiquadLowPass, angular(mHighCutHz.mValue), 1.0, 1.0);
  mOutputFilters[3].CopyCoefficients(mOutputFilters[2]);

  const double lowW = angular(static_cast<float>(mLowCutHz.mValue + kLowShelfAboveLowCutHz));
  DesignBiquad(mLowShelves[0], kBiquadLowShelf, lowW, shelfQ(lowW, kLowShelfSlope), shelfA(mLowDecayExponent.mValue));
  const double highW = angular(static_cast<float>(mHighCutHz.mValue * 0.5));
  DesignBiquad(mHighShelves[0], kBiquadHighShelf, highW, shelfQ(highW, kHighShelfSlope),
               shelfA(mHighDecayExponent.mValue));
  for (int k = 1; k < 8; ++k) {
    mLowShelves[k].CopyCoefficients(mLowShelves[0]);
    mHighShelves[k].CopyCoefficients(mHighShelves[0]);
  }
}

MultiChannelReverb::ModulationOffsets MultiChannelReverb::NextModulationOffsets(double increment) {
  const double angle = 2.0 * cm::kPi * mModulationPhase;
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  const double depth = mModulationDepthSamples;
  const ModulationOffsets offsets = {depth * (0.5 + 0.5 * c), depth * (0.5 - 0.25 * c + kHalfSin120 * s),
                                     depth * (0.5 - 0.25 * c - kHalfSin120 * s)};
  mModulationPhase += increment;
  return offsets;
}

MultiChannelReverb::Frame MultiChannelReverb::RunFeedback(const ModulationOffsets& offsets, const Frame& diffused,
                                                          float loopGain, bool fading, float progress) {
  // The feedback delays are read before they advance: a tap t delays by 1 - t frames.
  Frame f = fading ? mFeedbackDelays.ReadModulatedCrossfaded(offsets, progress) : mFeedbackDelays.ReadModulated(offsets);
  float sum = 0.0f;
  for (float v : f) {
    sum += v;
  }
  const float householder = kHouseholderGain * sum;
  for (int k = 0; k < 8; ++k) {
    f[k] = mHighShelves[k].Process(mLowShelves[k].Process(f[k] + householder));
  }

  Frame feedback;
  for (int k = 0; k < 8; ++k) {
    const int from = (k + kFeedbackChannelShift) & 7;
    feedback[k] = loopGain * f[from] + diffused[from];
  }
  mFeedbackDelays.Advance();
  mFeedbackDelays.Write(feedback);
  return f;
}

void MultiChannelReverb::RenderBlock(const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                                     const FadeSpan& span) {
  const bool fading = span.mStep != 0.0;
  const double roomSamples = RoomMs(mRoomSizeMs.mTo) * 0.001 * mSampleRate;
  if (span.mFirstBlock) {
    UpdateDelayLengths(roomSamples);
  }
  if (fading && span.mStart == 0.0) {
    // The previous taps now hold the old lengths; every read crossfades to the new ones.
    UpdateDelayLengths(roomSamples);
  }

  const double loopGainFrom = LoopGain(mRoomSizeMs.mFrom, mDecayTimeS.mFrom);
  const double loopGainTo = LoopGain(mRoomSizeMs.mTo, mDecayTimeS.mTo);
  const double lateGainFrom = LateGain(loopGainFrom, mRoomSizeMs.mFrom);
  const double lateGainTo = LateGain(loopGainTo, mRoomSizeMs.mTo);
  const double earlyGainFrom = kEarlyGainPerLevel * mEarlyLevel.mFrom;
  const double earlyGainTo = kEarlyGainPerLevel * mEarlyLevel.mTo;
  UpdateFilters(loopGainTo);
  const double increment = std::sqrt(RoomMs(mRoomSizeMs.mValue) * 0.001) * mModulationRate.mValue *
                           kModulationRateScale / mModulationDepthSamples;

  for (unsigned i = 0; i < span.mFrames; ++i) {
    const double progress = span.mStart + i * span.mStep;
    const float p = static_cast<float>(progress);
    const float loopGain = Lerp(loopGainFrom, loopGainTo, progress);
    const float lateGain = Lerp(lateGainFrom, lateGainTo, progress);
    const float earlyGain = Lerp(earlyGainFrom, earlyGainTo, progress);

    const ModulationOffsets offsets = NextModulationOffsets(increment);

    // Input diffusion: two lines, each followed by a Hadamard mix.
    Frame h = PassLine(mDiffuserA, SpreadToChannels(lateGain * inLeft[i], lateGain * inRight[i]), fading, p);
    Hadamard8(h);
    h = PassLine(mDiffuserB, h, fading, p);
    Hadamard8(h);

    const Frame f = RunFeedback(offsets, h, loopGain, fading, p);

    Frame e = PassLine(mEarlyDelays, h, fading, p);
    Hadamard8(e);

    // Output diffusion of the late and early sum.
    Frame o;
    for (int k = 0; k < 8; ++k) {
      o[k] = f[k] + earlyGain * e[k];
    }
    o = PassLine(mDiffuserC, o, fading, p);
    Hadamard8(o);
    o = PassLine(mDiffuserD, o, fading, p);

    const StereoPair folded = FoldToStereo(o);
    const float left = mOutputFilters[2].Process(mOutputFilters[0].Process(folded.mLeft));
    const float right = mOutputFilters[3].Process(mOutputFilters[1].Process(folded.mRight));

    const float dry = Lerp(mDryLevel.mFrom, mDryLevel.mTo, progress);
    const float wet = Lerp(mWetLevel.mFrom, mWetLevel.mTo, progress);
    outLeft[i] = dry * inLeft[i] + wet * left;
    outRight[i] = dry * inRight[i] + wet * right;
  }
  mModulationPhase -= std::floor(mModulationPhase);
}

} // namespace orvelle
