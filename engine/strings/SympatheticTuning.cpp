/*
 * Chooses the note of each string in a sympathetic voice. From parameter 2 upwards, it reads a
 * chord row, chosen by parameter minus 2, from a table selected by polyphony, and adds the row to
 * the voice's note. Below 2, the parameter (0..1) moves each main string along a ladder of octaves
 * and just fifths around the note, each string reaching higher than the last. Strings beyond the
 * main ones double them slightly sharp.
 */
#include "engine/strings/SympatheticTuning.h"

#include <algorithm>

namespace orvelle {

namespace {

using ChordRows = std::array<std::array<float, 8>, 11>;

// Offsets in semitones from the voice's note, one row per chord. Pairs such as 11.99 and 12 put
// two strings almost in unison.
constexpr ChordRows kEightStrings = {{
    {-12, -0.01f, 0, 0.01f, 0.02f, 11.98f, 11.99f, 12}, // Octave
    {-12, -5, 0, 6.99f, 7, 11.99f, 12, 19},            // 5th
    {-12, -5, 0, 5, 7, 11.99f, 12, 17},                // sus4
    {-12, -5, 0, 3, 7, 3.01f, 12, 19},                 // Minor
    {-12, -5, 0, 3, 7, 3.01f, 10, 19},                 // m7
    {-12, -5, 0, 3, 14, 3.01f, 10, 19},                // m9
    {-12, -5, 0, 3, 7, 3.01f, 10, 17},                 // m11
    {-12, -5, 0, 2, 7, 9, 16, 19},                     // 69
    {-12, -5, 0, 4, 7, 11, 14, 19},                    // M9
    {-12, -5, 0, 4, 7, 11, 10.99f, 19},                // M7
    {-12, -5, 0, 4, 7, 11.99f, 12, 19},                // Major
}};

// Only the first four entries of each row are set; the remaining entries are zero and are read
// only up to count.
constexpr ChordRows kFourStrings = {{
    {-12, 0, 0.01f, 12},
    {-12, 6.99f, 7, 12},
    {-12, 5, 7, 12},
    {-12, 3, 11.99f, 12},
    {-12, 3, 10, 12},
    {-12, 3, 10, 14},
    {-12, 3, 10, 17},
    {-12, 2, 9, 16},
    {-12, 4, 11, 14},
    {-12, 4, 7, 11},
    {-12, 4, 7, 12},
}};

constexpr ChordRows kTwoStrings = {{
    {0, -12}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 7}, {0, 9}, {0, 10}, {0, 11}, {0, 12}, {-12, 12},
}};

constexpr float kFifth = 7.01955f; // a just fifth in semitones
constexpr float kDetunes[4] = {0.013f, 0.011f, 0.007f, 0.017f};

// A steep step from 0 to 1 around t = 0.5, so a string dwells on one interval and snaps across.
float SteepStep(float t) {
  // Four squarings give x to the 16th power.
  auto pow16 = [](float x) {
    x *= x;
    x *= x;
    x *= x;
    return x * x;
  };
  return t < 0.5f ? 0.5f * pow16(2.0f * t) : 1.0f - 0.5f * pow16(2.0f - 2.0f * t);
}

} // namespace

// Indexed by polyphony minus 1, matching 8 / polyphony strings per voice: eight, four, then two
// for both three and four voices.
const std::array<ChordRows, 4> kSympatheticChords = {kEightStrings, kFourStrings, kTwoStrings, kTwoStrings};

void ComputeSympatheticStringNotes(int polyphony, float base, float note, float parameter, float* notes, int count) {
  if (parameter >= 2.0f) {
    // Chord indices above 10 read the last row.
    const int chord = std::clamp(static_cast<int>(std::min(parameter - 2.0f, 10.0f)), 0, 10);
    const auto& row = kSympatheticChords[static_cast<size_t>(std::clamp(polyphony, 1, 4) - 1)][chord];
    for (int i = 0; i < count; ++i) {
      notes[i] = row[static_cast<size_t>(i)] + note;
    }
    return;
  }
  // Base is the tonic. The repeated last entry keeps intervals[j + 1] in range when x reaches 7.
  const float intervals[9] = {base,          note - 12.0f, note - kFifth, note,        note + kFifth,
                              note + 12.0f, note + 12.0f + kFifth, note + 24.0f, note + 24.0f};
  // Eight strings give 5 main and 3 doubled; four give 3 and 1; two give 2 and none.
  const int mainStrings = count - (count - 1) / 2;
  float p = std::clamp(parameter, 0.0f, 1.0f);
  for (int i = 0; i < mainStrings; ++i) {
    float x = 3.0f; // string 0 plays the note itself
    if (i > 0) {
      // At p 0.5, string 1 has x = 3.5, halfway between the note and its fifth. String 2 then has
      // p 0.6 and x 4.2, close to the fifth.
      x = 7.0f * p;
      p += (1.0f - p) * 0.2f; // each further string reaches higher
    }
    const int j = static_cast<int>(x);
    notes[i] = intervals[j] + (intervals[j + 1] - intervals[j]) * SteepStep(x - static_cast<float>(j));
    if (i + mainStrings < count) {
      // Doubles are detuned by up to 0.017 semitone, cycling through kDetunes.
      notes[i + mainStrings] = notes[i] + kDetunes[i % 4]; // a doubled string, slightly sharp
    }
  }
}

} // namespace orvelle
