#pragma once
// Ring of notes waiting to strum: NoteOn writes, Render takes one per engine block. Audio thread.

namespace orvelle {

struct QueuedNote {
  float mNote = 0.0f;     // MIDI note number
  float mVelocity = 0.0f; // 0.2..1
};

struct NoteQueue {
  static constexpr int kCapacity = 8;

  QueuedNote mEntries[kCapacity] = {};
  int mReadIndex = 0;
  int mWriteIndex = 0;
  int mCount = 0;

  void Clear() { mReadIndex = mWriteIndex = mCount = 0; }

  // False when full: the note is dropped.
  bool Push(float note, float velocity) {
    if (mCount >= kCapacity) {
      return false;
    }
    mEntries[mWriteIndex] = {note, velocity};
    mWriteIndex = (mWriteIndex + 1) % kCapacity;
    ++mCount;
    return true;
  }

  bool Pop(QueuedNote& out) {
    if (mCount < 1) {
      return false;
    }
    out = mEntries[mReadIndex];
    mReadIndex = (mReadIndex + 1) % kCapacity;
    --mCount;
    return true;
  }
};

} // namespace orvelle
