#pragma once
// The editor's views, control tags, fonts and frame geometry, shared by the frame and the views.
#include "kit/graphics/IGraphicsStructs.h"

namespace orvelle {

// The views, as the view tab bar reports them.
enum EViewTab : int { kViewMain = 0, kViewFX = 1, kViewMod = 2 };

// Tags of the controls that other code looks up; every other control has none (-1).
enum EControlTag : int {
  kTagBackground = 2,
  kTagModelDisplay = 3,
  kTagChordDropdown = 4,
  kTagFrictionKnob = 12,
  kTagHardnessKnob = 13,
  kTagExciterModeDropdown = 14,
  kTagKeyboard = 15,
};

inline constexpr const char* kFontRoboto = "Roboto-Regular";
inline constexpr const char* kFontMono = "JetBrainsMono-Regular";

// The editor's design size and frame rate.
inline constexpr int kEditorWidth = 900;
inline constexpr int kEditorHeight = 640;
inline constexpr int kEditorFPS = 60;

// The band at the bottom that holds the on-screen keyboard; this build is always the
// standalone application, which shows it.
inline constexpr float kKeyboardInset = 80.f;

// The frame's shared values, from the graphics context's bounds.
struct EditorGeometry {
  float L, T, R, B;
  float viewBottom;    // B - keyboard inset
  float contentLeft;   // L + 14
  float contentRight;  // R - 14
  float contentWidth;
  float headerBottom;  // T + 40

  static constexpr EditorGeometry FromBounds(const kit::IRECT& b) {
    return {b.L, b.T, b.R, b.B, b.B - kKeyboardInset, b.L + 14.f, b.R - 14.f,
            (b.R - 14.f) - (b.L + 14.f), b.T + 40.f};
  }
};

} // namespace orvelle
