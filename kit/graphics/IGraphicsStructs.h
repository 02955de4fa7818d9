#pragma once
// Plain value types of the graphics layer: colours, rectangles, text styles, mouse modifiers
// and key presses. Editor coordinates are pixels of the editor's design size, y downward.
#include <algorithm>
#include <string>

namespace kit {

// A colour as four ints, alpha first, each 0..255.
struct IColor {
  int A = 255;
  int R = 0;
  int G = 0;
  int B = 0;

  constexpr IColor() = default;
  constexpr IColor(int a, int r, int g, int b) : A(a), R(r), G(g), B(b) {}

  // The same colour with its alpha multiplied by opacity (0..1).
  constexpr IColor WithOpacity(float opacity) const {
    const float a = static_cast<float>(A) * std::clamp(opacity, 0.f, 1.f);
    return {static_cast<int>(a + 0.5f), R, G, B};
  }
  constexpr bool operator==(const IColor&) const = default;
};

// A rectangle (left, top, right, bottom).
struct IRECT {
  float L = 0.f;
  float T = 0.f;
  float R = 0.f;
  float B = 0.f;

  constexpr IRECT() = default;
  constexpr IRECT(float l, float t, float r, float b) : L(l), T(t), R(r), B(b) {}

  constexpr float W() const { return R - L; }
  constexpr float H() const { return B - T; }
  constexpr float MW() const { return 0.5f * (L + R); }
  constexpr float MH() const { return 0.5f * (T + B); }
  // All four edges zero: an unset rectangle that contains nothing.
  constexpr bool Empty() const { return L == 0.f && T == 0.f && R == 0.f && B == 0.f; }
  // Left and top edges inclusive, right and bottom exclusive.
  constexpr bool Contains(float x, float y) const {
    return !Empty() && x >= L && x < R && y >= T && y < B;
  }
  // o lies wholly inside, its edges on or within these.
  constexpr bool Contains(const IRECT& o) const { return o.L >= L && o.T >= T && o.R <= R && o.B <= B; }
  constexpr bool Intersects(const IRECT& o) const {
    return L < o.R && o.L < R && T < o.B && o.T < B;
  }
  // The part shared with o; its sides cross (no area) where the two do not meet.
  constexpr IRECT Intersect(const IRECT& o) const {
    return {std::max(L, o.L), std::max(T, o.T), std::min(R, o.R), std::min(B, o.B)};
  }
  // Grown by d on every side (shrunk for negative d).
  constexpr IRECT GetPadded(float d) const { return {L - d, T - d, R + d, B + d}; }
  constexpr bool operator==(const IRECT&) const = default;
};

enum class EAlign { kNear, kCenter, kFar };
enum class EVAlign { kTop, kMiddle, kBottom };

// How a text is drawn in its rectangle. Size is the font's em size in editor pixels.
struct IText {
  float mSize = 14.f;
  IColor mColor{255, 0, 0, 0};
  std::string mFont = "Roboto-Regular";
  EAlign mAlign = EAlign::kCenter;
  EVAlign mVAlign = EVAlign::kMiddle;

  IText() = default;
  IText(float size, const IColor& color, std::string font = "Roboto-Regular",
        EAlign align = EAlign::kCenter, EVAlign valign = EVAlign::kMiddle)
      : mSize(size), mColor(color), mFont(std::move(font)), mAlign(align), mVAlign(valign) {}
};

// Buttons and modifier keys held during a mouse event.
struct IMouseMod {
  bool L = false;  // left button
  bool R = false;  // right button
  bool S = false;  // shift
  bool C = false;  // control
  bool A = false;  // alt
};

// Key codes of the keys the editor reacts to; letters and digits use their upper-case ASCII code.
enum EVirtualKey : int {
  kVK_NONE = 0,
  kVK_BACK = 8,
  kVK_TAB = 9,
  kVK_RETURN = 13,
  kVK_ESCAPE = 27,
  kVK_SPACE = 32,
  kVK_LEFT = 37,
  kVK_UP = 38,
  kVK_RIGHT = 39,
  kVK_DOWN = 40,
  kVK_DELETE = 46,
};

struct IKeyPress {
  int VK = kVK_NONE;
  bool S = false;
  bool C = false;
  bool A = false;
};

} // namespace kit
