#pragma once
// Tuning of the sympathetic strings: a free tuning that snaps to octaves and just fifths chosen
// by Structure, or a chord from kSympatheticChords.
#include <array>

namespace orvelle {

// Semitone offsets from the voice's note, [polyphony - 1][chord]; at polyphony p the first 8 / p
// entries of a row are used (the rows for polyphony 3 equal those for 4 and are never used).
extern const std::array<std::array<std::array<float, 8>, 11>, 4> kSympatheticChords;

// Fills count (8 / polyphony) MIDI notes. base is tonic + FM, note is tonic + the voice note +
// FM. parameter below 2 is the Structure of the free tuning; 2 or more selects chord
// parameter - 2 (clamped to 0..10) for the polyphony (1..4).
void ComputeSympatheticStringNotes(int polyphony, float base, float note, float parameter, float* notes, int count);

} // namespace orvelle
