#pragma once
// A dark screen-like readout of one parameter: an optional small label and the value text (or a
// fixed text in its place). For an enumerated parameter (one with display texts) it is also an
// editor: a press opens a menu of the texts, the wheel steps through them with wrap-around, and
// hovering lights its chevrons and an amber frame. Drawn at opacity 0.4 while disabled.
// UI thread only.
#include <string>
#include <string_view>

#include "kit/graphics/IControl.h"
#include "kit/graphics/IPopupMenu.h"

namespace orvelle {

class OLEDDisplay : public kit::IControl {
public:
  // unit is appended to the value text without a separator ("%", " ms").
  OLEDDisplay(const kit::IRECT& bounds, const char* label, float fontSize, int paramIdx, const char* unit = nullptr);

  void Draw(kit::IGraphics& g) override;
  // Enumerated parameter only: opens the value menu.
  void OnMouseDown(float x, float y, const kit::IMouseMod& mod) override;
  // A plain value display resets its parameter to the default; for an enumerated one the
  // second press opens the menu like the first.
  void OnMouseDblClick(float x, float y, const kit::IMouseMod& mod) override;
  void OnMouseWheel(float x, float y, const kit::IMouseMod& mod, float delta) override;
  void OnMouseOver(float x, float y, const kit::IMouseMod& mod) override;
  void OnMouseOut() override;
  void OnPopupMenuSelection(kit::IPopupMenu* menu, int valIdx) override;

  // Shown instead of the value and unit while not empty (the model name). Redraw only.
  void SetDisplayText(std::string_view text);
  // Refills the menu with the parameter's texts, the current one checked.
  void BuildValueMenu();

  bool IsEnumerated() const { return NTexts() > 0; }
  // The main text: the fixed text, else the value's text followed by the unit.
  std::string MainText() const;
  // Where and how the main text is drawn: at the display's size when it fits, centred (an
  // enumerated display moves it left of its chevrons when needed); smaller only when it does not
  // fit even there. The text is centred in the rectangle.
  struct TextPlacement {
    kit::IText style;
    kit::IRECT rect;
  };
  TextPlacement PlaceMainText(const kit::IGraphics& g, std::string_view text) const;
  // The left edge of the chevrons of an enumerated display.
  float ChevronLeft() const;
  const kit::IPopupMenu& GetMenu() const { return mMenu; }

  std::string mLabel;
  std::string mFixedText;
  std::string mUnit;
  float mFontSize;
  bool mHover = false;

private:
  // No label and at most 24 pixels high: smaller corners and insets.
  bool IsCompact() const;
  // The bounds inset for the texts.
  kit::IRECT InnerRect() const;
  // The two chevrons of an enumerated display, and the amber frame while hovered.
  void DrawChevrons(kit::IGraphics& g) const;
  int NTexts() const;
  // The parameter's plain value rounded half away from zero.
  int CurrentIndex() const;
  // Writes text index idx as a user edit.
  void SelectIndex(int idx);

  kit::IPopupMenu mMenu;
};

} // namespace orvelle
