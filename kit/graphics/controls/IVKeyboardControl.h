#pragma once
// The on-screen piano keyboard. A press plays the key's note through the delegate's MIDI path,
// dragging glides from key to key, the release ends the note. Notes arriving from the plug-in
// (and from the computer keyboard) light their keys.
#include <array>

#include "kit/graphics/IControl.h"

namespace kit {

class IVKeyboardControl : public IControl {
public:
  IVKeyboardControl(const IRECT& bounds, int minNote, int maxNote, bool roundedKeys,
                    const IColor& whiteColor = {255, 240, 240, 240}, const IColor& blackColor = {255, 20, 20, 20},
                    const IColor& pressedColor = {255, 160, 160, 160}, const IColor& frameColor = {255, 60, 60, 60},
                    const IColor& highlightColor = {255, 255, 127, 0});

  void Draw(IGraphics& g) override;
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;
  void OnMouseOver(float x, float y, const IMouseMod& mod) override;
  void OnMouseOut() override;
  void OnMidi(const IMidiMsg& msg) override;
  void OnResize() override { LayoutKeys(); }

  int GetMinNote() const { return mMinNote; }
  int GetMaxNote() const { return mMaxNote; }
  // Notes outside the range are ignored.
  void SetNoteIsPlayed(int note, bool played);
  bool GetNoteIsPlayed(int note) const;
  // The note of the key under (x, y), black keys first; -1 when none.
  int NoteAt(float x, float y) const;
  IRECT GetKeyRect(int note) const;
  static bool IsBlackKey(int note);

private:
  void LayoutKeys();
  int VelocityAt(float y) const;
  void PlayNote(int note, float y);
  void StopNote();

  int mMinNote;
  int mMaxNote;
  bool mRoundedKeys;
  IColor mWhiteColor;
  IColor mBlackColor;
  IColor mPressedColor;
  IColor mFrameColor;
  IColor mHighlightColor;
  std::array<bool, 128> mPlayed{};
  std::array<IRECT, 128> mKeyRects{};
  int mMouseNote = -1;  // the note the mouse is playing
  int mHoverNote = -1;
};

} // namespace kit
