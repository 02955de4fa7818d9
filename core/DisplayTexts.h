#pragma once
// The display functions of the parameters whose text is not the kit's plain number. Each writes
// at most 32 characters. UI thread.
#include <string>

namespace orvelle {

// Structure: "50%" for 0.5.
void FormatPercentDisplay(double value, std::string& text);
// Frequency in octaves as a note name and octave: 0 → "C 2", 1/12 → "C#2", -4 → "C -2".
void FormatNoteDisplay(double value, std::string& text);
// Delay Time L/R: "375 ms", or the tempo division name while Delay Sync is on.
void FormatDelayTimeDisplay(double value, bool synced, std::string& text);
// A slot's LFO Rate: "1.00 Hz", or the tempo division name while that slot's LFO Sync is on.
void FormatLFORateDisplay(double value, bool synced, std::string& text);

} // namespace orvelle
