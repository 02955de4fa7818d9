// Tuning of the sympathetic strings: chord rows by polyphony and the free tuning by Structure.
#include <gtest/gtest.h>

#include <vector>

#include "engine/strings/SympatheticTuning.h"

namespace orvelle::test {
namespace {

TEST(StringSympatheticTuning, NotesFollowTheirSource) {
  constexpr float kNote = 60.0f;
  constexpr float kBase = 3.0f; // tonic + FM
  struct Row {
    const char* label;
    int polyphony;
    float parameter; // Structure, or chord + 2
    std::vector<float> offsets; // from the note; kBase marks the base note itself
  };
  const float b = kBase - kNote;
  const Row rows[] = {
      {"Octave, 8 strings", 1, 2.0f, {-12, -0.01f, 0, 0.01f, 0.02f, 11.98f, 11.99f, 12}},
      {"Major, 8 strings", 1, 12.0f, {-12, -5, 0, 4, 7, 11.99f, 12, 19}},
      {"Minor, 4 strings", 2, 5.0f, {-12, 3, 11.99f, 12}},
      {"Major, 4 strings", 2, 12.0f, {-12, 4, 7, 12}},
      {"m9, 2 strings", 4, 7.0f, {0, 7}},
      {"Major, 2 strings", 4, 12.0f, {-12, 12}},
      {"chord index beyond the table", 4, 40.0f, {-12, 12}},
      // Free tuning: string 0 is the note, string 1 at Structure 0 the base note, the others climb
      // by 20 % of the rest per string; the last three double the first three, slightly sharp.
      {"Structure 0, 8 strings", 1, 0.0f, {0, b, -11.93f, -1.83f, 0.19f, 0.013f, b + 0.011f, -11.93f + 0.007f}},
      {"Structure 0.6, 4 strings", 2, 0.6f, {0, 7.02f, 12.0f, 0.013f}},
      {"Structure 0.6, 2 strings", 4, 0.6f, {0, 7.02f}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    float notes[8] = {};
    const int count = static_cast<int>(row.offsets.size());
    ComputeSympatheticStringNotes(row.polyphony, kBase, kNote, row.parameter, notes, count);
    for (int i = 0; i < count; ++i) {
      SCOPED_TRACE(i);
      EXPECT_NEAR(notes[i], kNote + row.offsets[static_cast<size_t>(i)], 0.01f);
    }
  }
}

} // namespace
} // namespace orvelle::test
