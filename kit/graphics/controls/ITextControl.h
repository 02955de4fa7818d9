#pragma once
// A static text in its rectangle, over an optional background fill (transparent by default).
// It takes no mouse input, so it never hides the controls under it from clicks.
#include <string>

#include "kit/graphics/IControl.h"

namespace kit {

class ITextControl : public IControl {
public:
  ITextControl(const IRECT& bounds, std::string str, const IText& text, const IColor& background = {0, 0, 0, 0})
      : IControl(bounds), mStr(std::move(str)), mText(text), mBackground(background) {
    SetIgnoreMouse(true);
  }
  void Draw(IGraphics& g) override;
  const std::string& GetStr() const { return mStr; }
  // Replaces the text and redraws (no action).
  void SetStr(std::string str);
  const IText& GetText() const { return mText; }

private:
  std::string mStr;
  IText mText;
  IColor mBackground;
};

} // namespace kit
