/*
 * Turns key presses into note-on and note-off messages through the send callback. It tracks which
 * notes are held and which note each key started, so a release stops the note that key played even
 * after the base note has moved.
 */
#include "kit/graphics/QwertyNoteInput.h"

#include <algorithm>
#include <string_view>

namespace kit {

int QwertyNoteInput::SemitoneOfKey(int virtualKey) {
  static constexpr std::string_view kKeys = "AWSEDFTGYHUJKOL";
  // Keys outside 1..127 never match, which also keeps the later indexing of mNoteOfKey in range.
  const size_t pos = virtualKey > 0 && virtualKey < 128 ? kKeys.find(static_cast<char>(virtualKey))
                                                         : std::string_view::npos;
  return pos == std::string_view::npos ? -1 : static_cast<int>(pos);
}

void QwertyNoteInput::ReleaseAll() {
  for (int note = 0; note < 128; ++note) {
    if (!mHeld[static_cast<size_t>(note)]) continue;
    mHeld[static_cast<size_t>(note)] = false;
    mSend(IMidiMsg::NoteOff(note, 0));
  }
  mNoteOfKey = MakeNoNotes();
}

bool QwertyNoteInput::OnKeyDown(int virtualKey) {
  if (virtualKey == 'Z' || virtualKey == 'X') {
    ReleaseAll();
    // From base 48, X gives 60; at 96 a further X leaves the base at 96.
    mBaseNote = std::clamp(mBaseNote + (virtualKey == 'Z' ? -12 : 12), kMinBaseNote, kMaxBaseNote);
    return true;
  }
  const int semitone = SemitoneOfKey(virtualKey);
  if (semitone < 0) return false;
  const int note = mBaseNote + semitone;
  // Key auto-repeat finds the note already held and sends nothing more.
  if (mHeld[static_cast<size_t>(note)]) return true;
  mHeld[static_cast<size_t>(note)] = true;
  mNoteOfKey[static_cast<size_t>(virtualKey)] = note;
  mSend(IMidiMsg::NoteOn(note, kNoteOnVelocity));
  return true;
}

bool QwertyNoteInput::OnKeyUp(int virtualKey) {
  if (virtualKey == 'Z' || virtualKey == 'X') return true;
  if (SemitoneOfKey(virtualKey) < 0) return false;
  int& note = mNoteOfKey[static_cast<size_t>(virtualKey)];
  // A note the octave keys already released sends nothing more.
  if (note >= 0 && mHeld[static_cast<size_t>(note)]) {
    mHeld[static_cast<size_t>(note)] = false;
    mSend(IMidiMsg::NoteOff(note, 0));
  }
  note = -1;
  return true;
}

} // namespace kit
