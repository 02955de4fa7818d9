#pragma once
// The enumerations of the modulation matrix. Stored values are plain ints so a parameter
// outside the enumeration stays representable; each user says how it treats such a value.
#include <cstdint>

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

} // namespace orvelle
