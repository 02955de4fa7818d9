/*
 * Turns parameter values into display strings. Each function formats into a 33-byte stack buffer
 * with snprintf, which caps the text at 32 characters, and then copies it into the caller's
 * string. When tempo sync is on, times and rates show the name of a kSyncDivisions entry instead
 * of a number.
 */
#include "core/DisplayTexts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "params/ParamTypes.h"

namespace orvelle {

namespace {

constexpr const char* kNoteNames[12] = {"C ", "C#", "D ", "D#", "E ", "F ", "F#", "G ", "G#", "A ", "A#", "B "};

void Print(std::string& text, const char* format, double value) {
  // 32 characters plus the terminator; snprintf cuts any longer text rather than overrunning.
  char buffer[33];
  std::snprintf(buffer, sizeof buffer, format, value);
  text = buffer;
}

} // namespace

void FormatPercentDisplay(double value, std::string& text) { Print(text, "%.0f%%", value * 100.0); }

void FormatNoteDisplay(double value, std::string& text) {
  // Clamped to the parameter's range first so the note index can never leave the name table.
  const double octaves = std::isnan(value) ? 0.0 : std::clamp(value, -4.0, 4.0);
  // Traced: 0 gives n = 48, so "C " and octave 48/12 − 2 = 2, which is "C 2". −4 gives n = 0,
  // which is "C -2". 4 gives n = 96, which is "C 6". The clamp keeps n within 0..96, so % and /
  // never see a negative value.
  const int n = static_cast<int>(std::round(octaves * 12.0 + 48.0));
  char buffer[33];
  std::snprintf(buffer, sizeof buffer, "%s%i", kNoteNames[n % 12], n / 12 - 2);
  text = buffer;
}

void FormatDelayTimeDisplay(double value, bool synced, std::string& text) {
  if (synced)
    text = kSyncDivisions[static_cast<size_t>(DelayTimeToSyncIndex(value))].name;
  else
    Print(text, "%.0f ms", value);
}

void FormatLFORateDisplay(double value, bool synced, std::string& text) {
  if (synced)
    text = kSyncDivisions[static_cast<size_t>(LFORateToSyncIndex(value))].name;
  else
    Print(text, "%.2f Hz", value);
}

} // namespace orvelle
