// Notes from the computer keyboard and from the on-screen keyboard.
#include <gtest/gtest.h>

#include <string>

#include "kit/graphics/QwertyNoteInput.h"
#include "kit/graphics/controls/IVKeyboardControl.h"
#include "tests/kit/GraphicsTestSupport.h"

namespace orvelle::test {
namespace {

// "+60" for a note-on of 60 at velocity 127, "-60" for a note-off of velocity 0; else "?".
std::string Describe(const kit::IMidiMsg& m) {
  // Any message that is neither a note-on at velocity 127 nor a note-off at velocity 0 is marked
  // with "?", so an unexpected status or velocity shows up in the compared strings.
  std::string text = m.mStatus == 0x90 && m.Velocity() == 127 ? "+" : m.mStatus == 0x80 && m.Velocity() == 0 ? "-" : "?";
  text += std::to_string(m.NoteNumber());
  return text;
}

TEST(QwertyNoteInput, KeysPlayNotesAroundAMovableBase) {
  struct Row {
    const char* label;
    std::string keys;  // upper case: down, lower case: up
    std::vector<std::string> sent;
    int base;
  };
  // With base 48, L sits 14 semitones up and K 12. Each Z or X moves the base by an octave within
  // 24..96: 48, 36, 24, then it stays at 24.
  const Row rows[] = {
      {"A plays the base", "Aa", {"+48", "-48"}, 48},
      {"L is 14 semitones up", "L", {"+62"}, 48},
      {"W is the first black key", "W", {"+49"}, 48},
      {"X moves up an octave", "XA", {"+60"}, 60},
      {"Z twice then more stays at 24", "ZZZA", {"+24"}, 24},
      {"X stops at 96", "XXXXXA", {"+96"}, 96},
      {"a repeated press plays once", "AAa", {"+48", "-48"}, 48},
      {"the octave keys release held notes", "AKXak", {"+48", "+60", "-48", "-60"}, 60},
      {"other keys play nothing", "Qq1", {}, 48},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    std::vector<std::string> sent;
    kit::QwertyNoteInput input([&](const kit::IMidiMsg& m) { sent.push_back(Describe(m)); });
    for (char c : row.keys) {
      // Lower-case letters stand for key releases and are passed on as the upper-case key code.
      if (c >= 'a' && c <= 'z') input.OnKeyUp(c - 'a' + 'A');
      else input.OnKeyDown(c);
    }
    EXPECT_EQ(sent, row.sent);
    EXPECT_EQ(input.BaseNote(), row.base);
  }
}

struct KeyboardFixture : ::testing::Test {
  RecordingDelegate delegate;
  kit::IGraphics g{delegate, 900, 80};
  kit::IVKeyboardControl* keys = nullptr;
  void SetUp() override {
    // The keyboard spans notes 36 to 72; the true argument is left as the test gives it.
    keys = static_cast<kit::IVKeyboardControl*>(g.AttachControl(new kit::IVKeyboardControl({0, 0, 900, 80}, 36, 72, true)));
  }
  kit::IRECT Key(int note) const { return keys->GetKeyRect(note); }
};

TEST_F(KeyboardFixture, KeysCoverTheRangeBlackKeysOnTop) {
  // 22 white keys from C2 to C5 share the width.
  EXPECT_NEAR(Key(36).W(), 898.f / 22.f, 1e-3f);
  EXPECT_FLOAT_EQ(Key(72).R, 899.f);
  EXPECT_TRUE(Key(35).Empty());
  EXPECT_TRUE(Key(73).Empty());
  // A point on a black key's upper part plays the black key, below it the white key.
  const kit::IRECT black = Key(37);
  // A point on the black key's upper part plays 37; 5 px below its bottom, the left side plays C
  // (36) and the right side D (38).
  EXPECT_EQ(keys->NoteAt(black.MW(), black.T + 2.f), 37);
  EXPECT_EQ(keys->NoteAt(black.L + 1.f, black.B + 5.f), 36);
  EXPECT_EQ(keys->NoteAt(black.R - 1.f, black.B + 5.f), 38);
}

TEST_F(KeyboardFixture, PressGlideAndReleaseSendNotesThroughTheDelegate) {
  const kit::IRECT c = Key(48), d = Key(50);
  // Pressing at y = 70 of an 80-pixel key plays loud; the drag within the same key sends nothing,
  // and gliding to D ends 48 before starting 50.
  g.OnMouseDown(c.MW(), 70, {});
  EXPECT_TRUE(keys->GetNoteIsPlayed(48));
  g.OnMouseDrag(c.MW() + 1.f, 71, {});  // same key: nothing new
  g.OnMouseDrag(d.MW(), 70, {});
  g.OnMouseUp(d.MW(), 70, {});
  ASSERT_EQ(delegate.midi.size(), 4u);
  const int statuses[] = {0x90, 0x80, 0x90, 0x80};
  const int notes[] = {48, 48, 50, 50};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(delegate.midi[i].mStatus, statuses[i]) << i;
    EXPECT_EQ(delegate.midi[i].NoteNumber(), notes[i]) << i;
  }
  EXPECT_GT(delegate.midi[0].Velocity(), 100) << "low on the key plays loud";
  EXPECT_FALSE(keys->GetNoteIsPlayed(50));
}

TEST_F(KeyboardFixture, EveryNoteStartedEndsWhateverTheClicks) {
  const float c = Key(48).MW(), d = Key(50).MW();
  struct Row {
    const char* label;
    void (*clicks)(kit::IGraphics&, float c, float d);
    std::vector<std::string> sent;
  };
  const Row rows[] = {
      {"double click plays again and glides", [](kit::IGraphics& g, float c, float d) {
         g.OnMouseDown(c, 70, {});
         g.OnMouseUp(c, 70, {});
         g.OnMouseDblClick(c, 70, {});
         g.OnMouseDrag(d, 70, {});
         g.OnMouseUp(d, 70, {});
       }, {"+48", "-48", "+48", "-48", "+50", "-50"}},
      {"a second press before the release", [](kit::IGraphics& g, float c, float d) {
         g.OnMouseDown(c, 70, {});
         // A second press without a release first ends the note still sounding, so no note is left
         // hanging.
         g.OnMouseDown(d, 70, {});
         g.OnMouseUp(d, 70, {});
       }, {"+48", "-48", "+50", "-50"}},
      {"the pointer grab is lost", [](kit::IGraphics& g, float c, float) {
         g.OnMouseDown(c, 70, {});
         g.OnMouseCaptureLost();
       }, {"+48", "-48"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    delegate.midi.clear();
    row.clicks(g, c, d);
    std::vector<std::string> sent;
    // The mouse plays by height on the key; only the note and its on/off matter here.
    for (kit::IMidiMsg m : delegate.midi) {
      // The velocity set by the mouse height is replaced by 127 so Describe prints "+" for every
      // note-on.
      if (m.mStatus == 0x90) m.mData2 = 127;
      sent.push_back(Describe(m));
    }
    EXPECT_EQ(sent, row.sent);
    EXPECT_FALSE(keys->GetNoteIsPlayed(48));
    EXPECT_FALSE(keys->GetNoteIsPlayed(50));
  }
}

TEST_F(KeyboardFixture, LosingFocusEndsTheComputerKeyboardNotes) {
  // The first focus loss comes before any handler is set and must not fail.
  g.OnFocusLost();  // before the note input exists: nothing to do
  std::vector<std::string> told;
  g.SetQwertyMidiKeyHandlerFunc([&](const kit::IMidiMsg& m) { told.push_back(Describe(m)); });
  g.OnKeyDown(0, 0, {'A'});
  g.OnKeyDown(0, 0, {'K'});
  // Losing focus ends the held notes 48 and 60; A's later release sends nothing more, and K plays
  // again. The delegate receives as many messages as the handler does.
  g.OnFocusLost();
  g.OnKeyUp(0, 0, {'A'});  // the release, if it still comes, sends nothing more
  g.OnKeyDown(0, 0, {'K'});  // and the key plays again
  EXPECT_EQ(told, (std::vector<std::string>{"+48", "+60", "-48", "-60", "+60"}));
  EXPECT_EQ(delegate.midi.size(), told.size());
}

TEST_F(KeyboardFixture, NotesFromThePluginLightKeys) {
  g.OnMidiMsgFromDelegate(kit::IMidiMsg::NoteOn(60, 90));
  // Note 30 lies below the keyboard's range starting at 36 and lights nothing.
  g.OnMidiMsgFromDelegate(kit::IMidiMsg::NoteOn(30, 90));  // outside the range
  EXPECT_TRUE(keys->GetNoteIsPlayed(60));
  g.OnMidiMsgFromDelegate(kit::IMidiMsg::NoteOn(60, 0));  // velocity 0 is a note-off
  EXPECT_FALSE(keys->GetNoteIsPlayed(60));
  g.OnMidiMsgFromDelegate(kit::IMidiMsg::NoteOn(61, 90));
  g.OnMidiMsgFromDelegate(kit::IMidiMsg::NoteOff(61));
  EXPECT_FALSE(keys->GetNoteIsPlayed(61));
}

} // namespace
} // namespace orvelle::test
