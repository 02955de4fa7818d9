/*
 * Draws the string in its text style, over the background only when its alpha is above zero;
 * SetStr redraws without an action.
 */
#include "kit/graphics/controls/ITextControl.h"

#include "kit/graphics/IGraphics.h"

namespace kit {

void ITextControl::Draw(IGraphics& g) {
  if (mBackground.A > 0) g.FillRect(mBackground, GetRECT());
  g.DrawText(mText, mStr, GetRECT());
}

void ITextControl::SetStr(std::string str) {
  mStr = std::move(str);
  SetDirty(false);
}

} // namespace kit
