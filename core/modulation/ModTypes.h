#pragma once
// The enumerations of the modulation matrix. Stored values are plain ints so a parameter
// outside the enumeration stays representable; each user says how it treats such a value.
#include <array>
#include <cstdint>
#include <string_view>

namespace orvelle {

enum EModSource : int32_t {
  kModSourceOff = 0,
  kModSourceLFO,
  kModSourceEnvelope,
  kModSourceMacro,
  kModSourceVelocity,
  kModSourcePressure,
};

enum ELFOShape : int32_t {
  kLFOSine = 0,
  kLFOTriangle,
  kLFOSaw,
  kLFOSquare,
  kLFORandom,
  kLFOSampleHold,
};

enum EModCurve : int32_t {
  kCurveLinear = 0,
  kCurveExponential,
  kCurveLogarithmic,
  kCurveSCurve,
  kCurveStepped,
  kCurveRandomSmooth,
  kCurveThreshold,
  kCurveInverted,
  kCurveBipolar,
};

enum EEnvStage : int32_t {
  kEnvIdle = 0,
  kEnvAttack,
  kEnvDecay,
  kEnvSustain,
  kEnvRelease,
};

// The names of the sources, curves and LFO shapes, indexed by their values: the parameters'
// display texts and the modulation selectors' menus.
inline constexpr std::array<std::string_view, 6> kModSourceNames = {"Off",   "LFO",      "Envelope",
                                                                    "Macro", "Velocity", "Pressure"};
inline constexpr std::array<std::string_view, 9> kModCurveNames = {
    "Linear", "Exponential", "Logarithmic", "S-Curve", "Stepped", "Random Smooth", "Threshold", "Inverted", "Bipolar"};
inline constexpr std::array<std::string_view, 6> kLFOShapeNames = {"Sine",   "Triangle", "Saw",
                                                                   "Square", "Random",   "S&H"};

} // namespace orvelle
