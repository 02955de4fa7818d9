#pragma once
// Smooth, monotone interpolation through anchor rows (monotone cubic Hermite), used at compile
// time to fill the tables that are known only at some of their entries.
#include <array>
#include <cstddef>

namespace orvelle {

struct AnchorRow {
  double index;
  double value;
};

// Value at x of the monotone cubic through the rows (sorted by index); x must lie within them.
template <size_t N>
constexpr double InterpolateAnchors(const std::array<AnchorRow, N>& rows, double x) {
  size_t k = 0;
  while (k + 2 < N && x > rows[k + 1].index) {
    ++k;
  }
  auto slope = [&](size_t i) { return (rows[i + 1].value - rows[i].value) / (rows[i + 1].index - rows[i].index); };
  // Tangent at row i: the harmonic mean of the neighbouring slopes (zero at a turn), which keeps
  // each segment monotone.
  auto tangent = [&](size_t i) {
    if (i == 0) {
      return slope(0);
    }
    if (i == N - 1) {
      return slope(N - 2);
    }
    const double a = slope(i - 1);
    const double b = slope(i);
    if (a * b <= 0.0) {
      return 0.0;
    }
    const double ha = rows[i].index - rows[i - 1].index;
    const double hb = rows[i + 1].index - rows[i].index;
    return 3.0 * (ha + hb) / ((2.0 * hb + ha) / a + (hb + 2.0 * ha) / b);
  };
  const double h = rows[k + 1].index - rows[k].index;
  const double t = (x - rows[k].index) / h;
  const double t2 = t * t;
  const double t3 = t2 * t;
  return (2.0 * t3 - 3.0 * t2 + 1.0) * rows[k].value + (t3 - 2.0 * t2 + t) * h * tangent(k) +
         (-2.0 * t3 + 3.0 * t2) * rows[k + 1].value + (t3 - t2) * h * tangent(k + 1);
}

} // namespace orvelle
