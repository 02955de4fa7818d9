#include "tests/support/BandPass.h"

#include <cmath>
#include <numbers>

namespace orvelle::test {
namespace {

struct Section {
  double b0, b1, b2, a1, a2;
  double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;

  double Run(double x) {
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
};

// Coefficients are divided by a0 so that Run needs no division. Before that division b0 and b2
// equal |b1|/2, which is (1+c)/2 for the high-pass and (1-c)/2 for the low-pass.
Section Design(bool highPass, double hz, double sampleRate) {
  const double w = 2.0 * std::numbers::pi * hz / sampleRate;
  const double alpha = std::sin(w) / std::numbers::sqrt2; // Q = 1 / sqrt(2)
  const double c = std::cos(w);
  const double a0 = 1.0 + alpha;
  const double b1 = highPass ? -(1.0 + c) : 1.0 - c;
  const double b0 = std::fabs(b1) / 2.0;
  return Section{b0 / a0, b1 / a0, b0 / a0, -2.0 * c / a0, (1.0 - alpha) / a0};
}

} // namespace

std::vector<float> BandPass(std::span<const float> x, double sampleRate, double lowHz, double highHz) {
  // The high-pass pair runs before the low-pass pair, and each section keeps its own state across
  // samples.
  Section chain[4] = {Design(true, lowHz, sampleRate), Design(true, lowHz, sampleRate),
                      Design(false, highHz, sampleRate), Design(false, highHz, sampleRate)};
  std::vector<float> out(x.size());
  for (size_t i = 0; i < x.size(); ++i) {
    double v = x[i];
    for (Section& s : chain) {
      v = s.Run(v);
    }
    out[i] = static_cast<float>(v);
  }
  return out;
}

} // namespace orvelle::test
