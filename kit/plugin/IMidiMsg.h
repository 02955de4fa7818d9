#pragma once
// MIDI messages as the plug-in sees them: short channel messages of up to three bytes, and
// long messages (system exclusive and the like) of up to kMaxBytes bytes.
#include <cstddef>
#include <cstdint>

namespace kit {

struct IMidiMsg {
  enum EStatus : uint8_t {
    kNone = 0,
    kNoteOff = 8,
    kNoteOn = 9,
    kPolyAftertouch = 10,
    kControlChange = 11,
    kProgramChange = 12,
    kChannelAftertouch = 13,
    kPitchWheel = 14,
  };

  int mOffset = 0;  // frame within the block; informational
  uint8_t mStatus = 0;
  uint8_t mData1 = 0;
  uint8_t mData2 = 0;

  EStatus StatusMsg() const { return static_cast<EStatus>(mStatus >> 4); }
  int NoteNumber() const { return mData1; }
  int Velocity() const { return mData2; }

  static IMidiMsg NoteOn(int note, int velocity, int channel = 0, int offset = 0) {
    return Make(kNoteOn, note, velocity, channel, offset);
  }
  static IMidiMsg NoteOff(int note, int velocity = 0, int channel = 0, int offset = 0) {
    return Make(kNoteOff, note, velocity, channel, offset);
  }
  static IMidiMsg Make(EStatus status, int data1, int data2, int channel = 0, int offset = 0) {
    IMidiMsg msg;
    msg.mOffset = offset;
    msg.mStatus = static_cast<uint8_t>((status << 4) | (channel & 0x0F));
    msg.mData1 = static_cast<uint8_t>(data1 & 0x7F);
    msg.mData2 = static_cast<uint8_t>(data2 & 0x7F);
    return msg;
  }
};

// A long message, carried by value so the ring that holds it never allocates.
struct IMidiLongMsg {
  static constexpr size_t kMinBytes = 4;
  static constexpr size_t kMaxBytes = 512;

  int mOffset = 0;
  size_t mSize = 0;
  uint8_t mData[kMaxBytes] = {};
};

} // namespace kit
