#pragma once
// Double-precision sin, tan and exp usable in constant expressions, so the engine's tables are
// built by the compiler (no start-up work, no initialisation order between translation units).
// Accurate to a few units in the last double place over the ranges the tables use.

namespace orvelle::constexpr_math {

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kLn2 = 0.69314718055994530942;
inline constexpr double kLn10 = 2.30258509299404568402;

// Taylor series of sin around 0, for |x| <= pi/2.
constexpr double SinSmall(double x) {
  const double x2 = x * x;
  double term = x;
  double sum = x;
  for (int k = 1; k < 14; ++k) {
    term *= -x2 / ((2.0 * k) * (2.0 * k + 1.0));
    sum += term;
  }
  return sum;
}

// sin for any x, reduced to [-pi/2, pi/2] by the symmetries of the sine.
constexpr double Sin(double x) {
  const double turns = x / (2.0 * kPi);
  const long long whole = static_cast<long long>(turns >= 0.0 ? turns + 0.5 : turns - 0.5);
  double r = x - static_cast<double>(whole) * 2.0 * kPi; // [-pi, pi]
  if (r > kPi / 2.0) {
    r = kPi - r;
  } else if (r < -kPi / 2.0) {
    r = -kPi - r;
  }
  return SinSmall(r);
}

constexpr double Cos(double x) { return Sin(x + kPi / 2.0); }

constexpr double Tan(double x) { return Sin(x) / Cos(x); }

// e^x: x = k ln2 + r with |r| <= ln2/2, a Taylor series for e^r, then scaled by 2^k.
constexpr double Exp(double x) {
  const long long k = static_cast<long long>(x / kLn2 + (x >= 0.0 ? 0.5 : -0.5));
  const double r = x - static_cast<double>(k) * kLn2;
  double term = 1.0;
  double sum = 1.0;
  for (int i = 1; i < 20; ++i) {
    term *= r / i;
    sum += term;
  }
  double scale = 1.0;
  for (long long i = 0; i < k; ++i) {
    scale *= 2.0;
  }
  for (long long i = 0; i > k; --i) {
    scale *= 0.5;
  }
  return sum * scale;
}

constexpr double Exp2(double x) { return Exp(x * kLn2); }
constexpr double Exp10(double x) { return Exp(x * kLn10); }

// Natural logarithm by Newton steps on Exp, for x > 0.
constexpr double Log(double x) {
  double y = 0.0;
  double m = x;
  while (m > 2.0) {
    m *= 0.5;
    y += kLn2;
  }
  while (m < 0.5) {
    m *= 2.0;
    y -= kLn2;
  }
  double z = m - 1.0;
  for (int i = 0; i < 30; ++i) {
    z -= 1.0 - m / Exp(z);
  }
  return y + z;
}

} // namespace orvelle::constexpr_math
