#pragma once
// Plays notes from the computer keyboard: A W S E D F T G Y H U J K O L are the notes 0 to 14
// semitones above a base note (48 at start); Z and X move the base down and up an octave
// (within 24..96) and release every held note. UI thread only.
#include <array>
#include <functional>

#include "kit/plugin/IMidiMsg.h"

namespace kit {

class QwertyNoteInput {
public:
  static constexpr int kStartBaseNote = 48;
  static constexpr int kMinBaseNote = 24;
  static constexpr int kMaxBaseNote = 96;
  static constexpr int kNoteOnVelocity = 127;

  explicit QwertyNoteInput(std::function<void(const IMidiMsg&)> send) : mSend(std::move(send)) {}

  // Both return true when the key belongs to the note input.
  bool OnKeyDown(int virtualKey);
  bool OnKeyUp(int virtualKey);
  int BaseNote() const { return mBaseNote; }
  // Note-offs for every held note; later releases of their keys send nothing.
  void ReleaseAll();

private:
  static int SemitoneOfKey(int virtualKey);  // -1 for keys that play no note

  std::function<void(const IMidiMsg&)> mSend;
  int mBaseNote = kStartBaseNote;
  std::array<bool, 128> mHeld{};
  std::array<int, 256> mNoteOfKey = MakeNoNotes();

  static constexpr std::array<int, 256> MakeNoNotes() {
    std::array<int, 256> a{};
    for (int& n : a) n = -1;
    return a;
  }
};

} // namespace kit
