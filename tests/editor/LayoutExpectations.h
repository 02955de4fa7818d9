#pragma once
// Checks shared by the view layout tables: a control's type, rectangle, parameter, tag and what
// it shows besides them.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "editor/EditorColors.h"
#include "editor/controls/OLEDDisplay.h"
#include "editor/controls/RotaryKnob.h"
#include "kit/graphics/controls/ITextControl.h"

namespace orvelle::test {

// What a control shows besides its rectangle: a static text with its font and size, a knob's
// label with its flags and colour, a display's label, unit and text size.
inline std::string DescribeControl(kit::IControl& c) {
  if (auto* t = dynamic_cast<kit::ITextControl*>(&c))
    return t->GetStr() + " | " + t->GetText().mFont + " " + std::to_string(static_cast<int>(t->GetText().mSize));
  if (auto* k = dynamic_cast<RotaryKnob*>(&c))
    return k->mLabel + (k->mShowLabel ? " +label" : "") + (k->mShowValue ? " +value" : "") +
           (k->mColor == kEditorColors.mutedAccent ? " muted" : k->mColor == kEditorColors.accent ? " accent" : " ?");
  if (auto* d = dynamic_cast<OLEDDisplay*>(&c))
    return d->mLabel + " | " + d->mUnit + " | " + std::to_string(static_cast<int>(d->mFontSize));
  return {};
}

// One row of a layout table: rectangles to within rounding of the layout's float arithmetic.
inline void ExpectLaidOut(kit::IControl& c, const std::type_info& type, const kit::IRECT& rect, int param, int tag,
                          const char* description) {
  EXPECT_EQ(typeid(c), type);
  EXPECT_NEAR(c.GetRECT().L, rect.L, 0.006f);
  EXPECT_NEAR(c.GetRECT().T, rect.T, 0.006f);
  EXPECT_NEAR(c.GetRECT().R, rect.R, 0.006f);
  EXPECT_NEAR(c.GetRECT().B, rect.B, 0.006f);
  EXPECT_EQ(c.GetParamIdx(), param);
  EXPECT_EQ(c.GetTag(), tag);
  EXPECT_EQ(DescribeControl(c), description);
}

} // namespace orvelle::test
