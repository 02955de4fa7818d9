/*
 * Signal measurements for audio tests: pitch from a normalised difference function, RMS and peak
 * level, finiteness, decay time from windowed levels, the first sample above a threshold, and the
 * magnitude at one frequency from a Hann-windowed single-bin transform. The functions keep no
 * state, and EstimateT60 reuses Rms. Several return 0, or -1, when the input is too short or gives
 * no clear answer.
 */
#include "tests/support/AudioAnalysis.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvelle::test {

double EstimatePitchHz(std::span<const float> x, double sampleRate, double minHz, double maxHz)
{
  // The frequency range becomes a lag range: at 48000 Hz, 50..1000 Hz gives lags 48..960, and the
  // lag is never below 2.
  const size_t minLag = std::max<size_t>(2, static_cast<size_t>(sampleRate / maxHz));
  const size_t maxLag = static_cast<size_t>(sampleRate / minHz);
  if (x.size() < 2 * maxLag + 2)
    return 0.0;
  // The comparison window stops maxLag + 1 samples short, so x[i + lag] stays in range up to the
  // largest lag computed.
  const size_t w = x.size() - maxLag - 1;

  // Cumulative-mean-normalised difference function.
  std::vector<double> d(maxLag + 2, 1.0);
  double running = 0.0;
  for (size_t lag = 1; lag <= maxLag + 1; ++lag) {
    double sum = 0.0;
    for (size_t i = 0; i < w; ++i) {
      const double diff = static_cast<double>(x[i]) - x[i + lag];
      sum += diff * diff;
    }
    running += sum;
    // Dividing each lag's difference by the mean of the differences so far makes d near 0 at the
    // period and 1 where the signal does not repeat.
    d[lag] = running > 0.0 ? sum * lag / running : 1.0;
  }
  size_t best = 0;
  for (size_t lag = minLag; lag <= maxLag; ++lag) {
    // The first lag below 0.2 is taken, then followed downhill to its local minimum, so the
    // shortest period wins over its multiples.
    if (d[lag] < 0.2) {
      while (lag + 1 <= maxLag && d[lag + 1] < d[lag])
        ++lag;
      best = lag;
      break;
    }
  }
  // If no lag fell below 0.2, the overall minimum is used, and a minimum above 0.5 counts as
  // unpitched.
  if (best == 0) {
    best = static_cast<size_t>(std::min_element(d.begin() + minLag, d.begin() + maxLag + 1) - d.begin());
    if (d[best] > 0.5)
      return 0.0;
  }
  double lag = static_cast<double>(best);
  // A parabola through the minimum and its two neighbours refines the lag to a fraction; d has
  // maxLag + 2 entries, so best + 1 is always in range.
  const double a = d[best - 1], b = d[best], c = d[best + 1];
  const double denom = a - 2.0 * b + c;
  if (std::abs(denom) > 1e-12)
    lag += 0.5 * (a - c) / denom;
  return sampleRate / lag;
}

double CentsBetween(double measuredHz, double expectedHz)
{
  // Returns a signed pitch difference: 445 Hz against 440 Hz gives about 19.6 cents.
  return 1200.0 * std::log2(measuredHz / expectedHz);
}

double Rms(std::span<const float> x)
{
  if (x.empty())
    return 0.0;
  double sum = 0.0;
  for (float v : x)
    sum += static_cast<double>(v) * v;
  return std::sqrt(sum / x.size());
}

double Peak(std::span<const float> x)
{
  double peak = 0.0;
  for (float v : x)
    peak = std::max(peak, static_cast<double>(std::abs(v)));
  return peak;
}

bool AllFinite(std::span<const float> x)
{
  return std::all_of(x.begin(), x.end(), [](float v) { return std::isfinite(v); });
}

bool AllFinite(std::span<const double> x)
{
  return std::all_of(x.begin(), x.end(), [](double v) { return std::isfinite(v); });
}

double EstimateT60(std::span<const float> x, double sampleRate, double windowSec, double fitStartDb, double fitEndDb)
{
  const size_t win = std::max<size_t>(1, static_cast<size_t>(windowSec * sampleRate));
  std::vector<double> db;
  // Only whole windows are measured, so a trailing partial window is dropped; 1e-30 keeps silence
  // from taking the log of zero.
  for (size_t i = 0; i + win <= x.size(); i += win)
    db.push_back(20.0 * std::log10(Rms(x.subspan(i, win)) + 1e-30));
  if (db.size() < 4)
    return 0.0;
  const size_t peakAt = static_cast<size_t>(std::max_element(db.begin(), db.end()) - db.begin());
  const double peak = db[peakAt];
  size_t start = peakAt, end = peakAt;
  // The fit starts where the level first drops fitStartDb below the peak and ends where it drops
  // fitEndDb below it.
  while (start < db.size() && db[start] > peak - fitStartDb)
    ++start;
  end = start;
  while (end < db.size() && db[end] > peak - fitEndDb)
    ++end;
  if (end >= db.size())
    end = db.size() - 1;
  // With fewer than three points the line fit is not attempted.
  if (end <= start + 2)
    return 0.0;
  // Least-squares slope in dB per window.
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  const double n = static_cast<double>(end - start);
  for (size_t i = start; i < end; ++i) {
    const double t = static_cast<double>(i);
    sx += t; sy += db[i]; sxx += t * t; sxy += t * db[i];
  }
  const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
  if (slope >= 0.0)
    return 0.0;
  // The slope is in dB per window, so -3 dB per 10 ms window reaches -60 dB in 20 windows, which
  // is 0.2 s.
  return -60.0 / slope * (static_cast<double>(win) / sampleRate);
}

long FirstAbove(std::span<const float> x, float threshold)
{
  for (size_t i = 0; i < x.size(); ++i)
    if (std::abs(x[i]) > threshold)
      return static_cast<long>(i);
  return -1;
}

// Returns -1 when no sample's magnitude exceeds the threshold.
double ToneMagnitude(std::span<const float> x, double sampleRate, double hz)
{
  const double w = 2.0 * std::numbers::pi * hz / sampleRate;
  double re = 0.0, im = 0.0;
  const double n = static_cast<double>(x.size());
  for (size_t i = 0; i < x.size(); ++i) {
    const double hann = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / n);
    re += x[i] * hann * std::cos(w * i);
    im -= x[i] * hann * std::sin(w * i);
  }
  // A Hann window averages 0.5, so dividing by 0.5 n and doubling returns about the amplitude of a
  // sine at hz: a unit sine gives close to 1.
  return 2.0 * std::sqrt(re * re + im * im) / (0.5 * n);
}

} // namespace orvelle::test
