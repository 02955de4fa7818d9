/*
 * Lays out one rectangle per note of the clamped range: white keys side by side and black keys
 * straddling their borders. Mouse positions are hit-tested against these rectangles. The note
 * under the mouse plays through the editor delegate and is tracked in mMouseNote. mPlayed, set
 * both by the mouse and by incoming MIDI, chooses each key's pressed colour.
 */
#include "kit/graphics/controls/IVKeyboardControl.h"

#include <algorithm>

#include "kit/graphics/IGraphics.h"
#include "kit/plugin/EditorSeam.h"

namespace kit {

namespace {
// Black key width relative to a white key, and height relative to the keyboard.
constexpr float kBlackWidthRatio = 0.6f;
constexpr float kBlackHeightRatio = 0.62f;
constexpr float kFramePx = 1.f;
}

IVKeyboardControl::IVKeyboardControl(const IRECT& bounds, int minNote, int maxNote, bool roundedKeys,
                                     const IColor& whiteColor, const IColor& blackColor,
                                     const IColor& pressedColor, const IColor& frameColor,
                                     const IColor& highlightColor)
    : IControl(bounds),
      mMinNote(std::clamp(std::min(minNote, maxNote), 0, 127)),
      mMaxNote(std::clamp(std::max(minNote, maxNote), 0, 127)),
      mRoundedKeys(roundedKeys),
      mWhiteColor(whiteColor),
      mBlackColor(blackColor),
      mPressedColor(pressedColor),
      mFrameColor(frameColor),
      mHighlightColor(highlightColor) {
  SetWantsMidi(true);
  LayoutKeys();
}

bool IVKeyboardControl::IsBlackKey(int note) {
  // The double modulo keeps negative notes in 0..11.
  switch (((note % 12) + 12) % 12) {
    case 1: case 3: case 6: case 8: case 10: return true;
    default: return false;
  }
}

void IVKeyboardControl::LayoutKeys() {
  // Clearing first leaves empty rectangles for the notes outside the range.
  mKeyRects.fill(IRECT());
  int whites = 0;
  for (int n = mMinNote; n <= mMaxNote; ++n)
    if (!IsBlackKey(n)) ++whites;
  const IRECT r = GetRECT().GetPadded(-kFramePx);
  // For 60..72 in a 400-pixel control, the 1-pixel frame leaves 398 pixels for 8 white keys, 49.75
  // each, with black keys 29.85 wide.
  const float whiteW = r.W() / static_cast<float>(std::max(whites, 1));
  const float blackW = whiteW * kBlackWidthRatio;
  // x is always the right edge of the last white key placed, so a range that starts on a black key
  // puts half of that key left of the frame.
  float x = r.L;
  for (int n = mMinNote; n <= mMaxNote; ++n) {
    if (IsBlackKey(n)) {
      // Centred on the border between its two white neighbours.
      mKeyRects[static_cast<size_t>(n)] = IRECT(x - 0.5f * blackW, r.T, x + 0.5f * blackW, r.T + r.H() * kBlackHeightRatio);
    } else {
      mKeyRects[static_cast<size_t>(n)] = IRECT(x, r.T, x + whiteW, r.B);
      x += whiteW;
    }
  }
}

IRECT IVKeyboardControl::GetKeyRect(int note) const {
  return note >= mMinNote && note <= mMaxNote ? mKeyRects[static_cast<size_t>(note)] : IRECT();
}

int IVKeyboardControl::NoteAt(float x, float y) const {
  // Black keys are tested first because they overlap the upper part of the white keys.
  for (int pass = 0; pass < 2; ++pass) {
    for (int n = mMinNote; n <= mMaxNote; ++n) {
      if (IsBlackKey(n) != (pass == 0)) continue;
      if (mKeyRects[static_cast<size_t>(n)].Contains(x, y)) return n;
    }
  }
  return -1;
}

void IVKeyboardControl::SetNoteIsPlayed(int note, bool played) {
  if (note < mMinNote || note > mMaxNote) return;
  mPlayed[static_cast<size_t>(note)] = played;
}

bool IVKeyboardControl::GetNoteIsPlayed(int note) const {
  return note >= mMinNote && note <= mMaxNote && mPlayed[static_cast<size_t>(note)];
}

int IVKeyboardControl::VelocityAt(float y) const {
  // Lower on the key plays louder.
  const IRECT& r = GetRECT();
  // A zero-height control plays at full velocity; otherwise the top edge gives 1, the middle 64
  // and the bottom 127.
  const float t = r.H() > 0.f ? (y - r.T) / r.H() : 1.f;
  return std::clamp(static_cast<int>(1.f + 126.f * t), 1, 127);
}

void IVKeyboardControl::PlayNote(int note, float y) {
  mMouseNote = note;
  SetNoteIsPlayed(note, true);
  if (IEditorDelegate* d = GetDelegate()) d->SendMidiMsgFromUI(IMidiMsg::NoteOn(note, VelocityAt(y)));
  SetDirty(false);
}

void IVKeyboardControl::StopNote() {
  if (mMouseNote < 0) return;
  SetNoteIsPlayed(mMouseNote, false);
  if (IEditorDelegate* d = GetDelegate()) d->SendMidiMsgFromUI(IMidiMsg::NoteOff(mMouseNote, 0));
  mMouseNote = -1;
  SetDirty(false);
}

void IVKeyboardControl::OnMouseDown(float x, float y, const IMouseMod&) {
  // Any note the mouse still holds is ended before the new one starts.
  StopNote();
  const int note = NoteAt(x, y);
  if (note >= 0) PlayNote(note, y);
}

void IVKeyboardControl::OnMouseDrag(float x, float y, float, float, const IMouseMod&) {
  const int note = NoteAt(x, y);
  // Staying on the same key, or off all keys, sends nothing; leaving the keys ends the note.
  if (note == mMouseNote) return;
  StopNote();
  if (note >= 0) PlayNote(note, y);
}

void IVKeyboardControl::OnMouseUp(float, float, const IMouseMod&) { StopNote(); }

void IVKeyboardControl::OnMouseOver(float x, float y, const IMouseMod&) {
  const int note = NoteAt(x, y);
  if (note == mHoverNote) return;
  mHoverNote = note;
  SetDirty(false);
}

void IVKeyboardControl::OnMouseOut() {
  if (mHoverNote < 0) return;
  mHoverNote = -1;
  SetDirty(false);
}

void IVKeyboardControl::OnMidi(const IMidiMsg& msg) {
  const auto status = msg.StatusMsg();
  // A note-on with velocity 0 counts as a release.
  if (status == IMidiMsg::kNoteOn) SetNoteIsPlayed(msg.NoteNumber(), msg.Velocity() > 0);
  else if (status == IMidiMsg::kNoteOff) SetNoteIsPlayed(msg.NoteNumber(), false);
  else return;
  SetDirty(false);
}

void IVKeyboardControl::Draw(IGraphics& g) {
  const IRECT& bounds = GetRECT();
  g.FillRect(mFrameColor, bounds);
  const float radius = mRoundedKeys ? 3.f : 0.f;
  for (int pass = 0; pass < 2; ++pass) {
    for (int n = mMinNote; n <= mMaxNote; ++n) {
      const bool black = IsBlackKey(n);
      // White keys are drawn first, so black keys paint over them.
      if (black != (pass == 1)) continue;
      IRECT key = mKeyRects[static_cast<size_t>(n)];
      // White keys shrink by half a pixel on each side, so the frame colour shows as a line
      // between them.
      if (!black) key = IRECT(key.L + 0.5f, key.T, key.R - 0.5f, key.B);
      const IColor& base = black ? mBlackColor : mWhiteColor;
      g.FillRoundRect(mPlayed[static_cast<size_t>(n)] ? mPressedColor : base, key, radius);
      if (n == mHoverNote) g.DrawRoundRect(mHighlightColor, key.GetPadded(-1.f), radius, 1.5f);
    }
  }
}

} // namespace kit
