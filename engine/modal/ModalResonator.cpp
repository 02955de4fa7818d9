#include "engine/modal/ModalResonator.h"

#include "dsp/EngineTables.h"
#include "dsp/IirCosineOscillator.h"

#include <algorithm>

namespace orvelle {
namespace {

// Clamps into [lo, hi]; NaN goes to lo.
inline float Clamp(float x, float lo, float hi) {
  if (!(x >= lo)) {
    return lo;
  }
  return x > hi ? hi : x;
}

// Linear read of a 257-entry table at control x in [0, 0.9995].
inline float ReadTable(const std::array<float, 257>& table, float x) {
  const float position = x * 256.0f;
  const int i = static_cast<int>(position);
  return table[i] + (table[i + 1] - table[i]) * (position - static_cast<float>(i));
}

// A padding lane: all zero, so its band stays 0 and its zero weight adds nothing.
constexpr StateVariableFilter kPaddingMode{};

} // namespace

int ModalResonator::ComputeFilters() {
  constexpr float kHighestControl = 0.9995f;
  const float structure = Clamp(mStructure, 0.0f, kHighestControl);
  const float brightness = Clamp(mBrightness, 0.0f, 1.0f);
  const float damping = Clamp(mDamping, 0.0f, kHighestControl);
  // A non-positive or NaN frequency leaves the modes still; above 0.49 none counts.
  const float frequency = Clamp(mFrequency, 0.0f, 1.0f);
  const int modeCount = mResolution < 0 ? 0 : (mResolution > kMaxModes ? kMaxModes : mResolution);

  float stretch = ReadTable(kStiffness, structure);
  float q = 500.0f * ReadTable(kFourDecades, damping);

  const float flat = 1.0f - structure;
  const float flat2 = flat * flat;
  const float flat4 = flat2 * flat2;
  const float b = (1.0f - 0.2f * flat4 * flat4) * brightness;
  float loss = (2.0f - b) * b * 0.85f + 0.15f;
  const float lossRate = (2.0f - structure) * structure * 0.1f;

  float harmonic = 1.0f;
  float running = frequency;
  int count = 0;
  for (int n = 1; n <= modeCount; ++n) {
    const float p = running * harmonic;
    const float c = p < 0.49f ? p : 0.49f;
    const float c2 = c * c;
    StateVariableFilter& mode = mModes[n - 1];
    mode.mG = (c2 * (c2 * 55.787388f + 10.108047f) + 3.1415927f) * c;
    mode.mR = 1.0f / (c * q + 1.0f);
    mode.mH = 1.0f / (mode.mR * mode.mG + 1.0f + mode.mG * mode.mG);
    if (p < 0.49f) {
      count = n;
    }
    harmonic += stretch;
    stretch *= stretch < 0.0f ? 0.93f : 0.98f;
    running += frequency;
    loss += (1.0f - loss) * lossRate;
    q *= loss;
  }
  return count;
}

void ModalResonator::Process(const float* in, float* main, float* aux, int n) {
  ProcessSideBySide(this, 1, &in, &main, &aux, n);
}

void ModalResonator::ProcessSideBySide(ModalResonator* resonators, int count, const float* const* in,
                                       float* const* main, float* const* aux, int n) {
  Lanes lanes[kMaxSideBySide];
  for (int v = 0; v < count; ++v) {
    resonators[v].BeginBlock(lanes[v], n);
  }
  for (int i = 0; i < n; ++i) {
    const int row = i % kWeightRows;
    for (int v = 0; v < count; ++v) {
      const bool moving = lanes[v].mStep != 0.0f;
      if (moving && row == 0) {
        resonators[v].FillMovingWeights(lanes[v], std::min(kWeightRows, n - i));
      }
      Step(lanes[v], in[v][i], lanes[v].mWeights[moving ? row : 0], main[v][i], aux[v][i]);
    }
  }
  for (int v = 0; v < count; ++v) {
    resonators[v].EndBlock(lanes[v]);
  }
}

void ModalResonator::BeginBlock(Lanes& lanes, int n) {
  const int count = ComputeFilters();
  // Modes run in pairs (one for main, one for aux); an odd count runs the next mode too, whose
  // coefficients were computed at the 0.49 cap.
  lanes.mRun = (count + 1) / 2 * 2;
  lanes.mPosition = Clamp(mPosition, 0.0f, 0.9995f);
  lanes.mStep = n > 0 ? (lanes.mPosition - mPreviousPosition) / static_cast<float>(n) : 0.0f;

  // The per-sample loop runs four modes at a time; the width is padded to a multiple of four
  // with zero-weight lanes whose states are never copied back.
  lanes.mWidth = (lanes.mRun + kLanes - 1) / kLanes * kLanes;
  for (int k = 0; k < lanes.mWidth; ++k) {
    const StateVariableFilter& mode = k < lanes.mRun ? mModes[k] : kPaddingMode;
    lanes.mG[k] = mode.mG;
    lanes.mR[k] = mode.mR;
    lanes.mH[k] = mode.mH;
    lanes.mS1[k] = mode.mS1;
    lanes.mS2[k] = mode.mS2;
  }
  // A held position gives the same weights every sample; a moving one gives each sample its own,
  // worked out a few samples ahead.
  if (lanes.mStep == 0.0f) {
    FillWeights(&mPreviousPosition, 1, lanes.mRun, lanes.mWidth, lanes.mWeights);
  }
}

void ModalResonator::FillMovingWeights(Lanes& lanes, int frames) {
  float positions[kWeightRows];
  for (int f = 0; f < frames; ++f) {
    mPreviousPosition += lanes.mStep;
    positions[f] = mPreviousPosition;
  }
  FillWeights(positions, frames, lanes.mRun, lanes.mWidth, lanes.mWeights);
}

inline void ModalResonator::Step(Lanes& lanes, float in, const float* weights, float& main, float& aux) {
  const float x = in * 0.125f;
  float sums[kLanes] = {};
  for (int k = 0; k < lanes.mWidth; k += kLanes) {
    for (int j = 0; j < kLanes; ++j) {
      const int m = k + j;
      const float g = lanes.mG[m];
      const float s1 = lanes.mS1[m];
      const float v = (x - lanes.mR[m] * s1 - g * s1 - lanes.mS2[m]) * lanes.mH[m] * g;
      const float band = v + s1;
      lanes.mS1[m] = band + v;
      lanes.mS2[m] += 2.0f * band * g;
      sums[j] += band * weights[m];
    }
  }
  main = sums[0] + sums[2];
  aux = sums[1] + sums[3];
}

void ModalResonator::EndBlock(const Lanes& lanes) {
  for (int k = 0; k < lanes.mRun; ++k) {
    mModes[k].mS1 = lanes.mS1[k];
    mModes[k].mS2 = lanes.mS2[k];
  }
  mPreviousPosition = lanes.mPosition;
}

void ModalResonator::FillWeights(const float* positions, int frames, int run, int width, float (*rows)[kMaxModes]) {
  // Each position weighs the modes by a cosine series (IirCosineOscillator, 0.5 + its values);
  // the series of four positions run side by side in the steps of the oscillator, so that they
  // vectorise. Padding lanes and modes weigh 0.
  for (int first = 0; first < frames; first += kLanes) {
    float coefficient[kLanes];
    float value[kLanes];
    float next[kLanes];
    for (int j = 0; j < kLanes; ++j) {
      coefficient[j] = IirCosineOscillator::Coefficient(positions[std::min(first + j, frames - 1)]);
      value[j] = IirCosineOscillator::ValueBeforeFirst(coefficient[j]);
      next[j] = IirCosineOscillator::kFirstValue;
    }
    const int lanesUsed = std::min(kLanes, frames - first);
    for (int k = 0; k < run; ++k) {
      float weight[kLanes];
      for (int j = 0; j < kLanes; ++j) {
        value[j] = IirCosineOscillator::Step(coefficient[j], value[j], next[j]);
        weight[j] = 0.5f + value[j];
      }
      for (int j = 0; j < lanesUsed; ++j) {
        rows[first + j][k] = weight[j];
      }
    }
    for (int j = 0; j < lanesUsed; ++j) {
      std::fill(rows[first + j] + run, rows[first + j] + width, 0.0f);
    }
  }
}

} // namespace orvelle
