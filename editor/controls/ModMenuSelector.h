#pragma once
// The shared behaviour of the modulation card's menu boxes: a click opens a pop-up menu of the
// choices with the current one checked, a choice is written as a user edit, hovering darkens
// the box, and the wheel scrolls the modulation panel instead of changing the value.
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "editor/controls/ModCardControl.h"
#include "kit/graphics/IPopupMenu.h"

namespace orvelle {

class ModMenuSelector : public ModCardControl {
public:
  // The parameter's plain values minTag..maxTag are the menu's item tags; noValue is the value
  // drawn and checked while the control has no parameter.
  ModMenuSelector(const kit::IRECT& bounds, int paramIdx, int minTag, int maxTag, int noValue);

  void OnMouseDown(float x, float y, const kit::IMouseMod& mod) override;
  void OnPopupMenuSelection(kit::IPopupMenu* menu, int valIdx) override;
  // The parameter's value rounded half away from zero, noValue without a parameter.
  int CurrentValue() const;

protected:
  // Adds the choices to the emptied menu; current is CurrentValue().
  virtual void FillMenu(kit::IPopupMenu& menu, int current) = 0;
  // The source and destination boxes: rounded box, edge, centred label and chevron, amber
  // while set and grey otherwise.
  void DrawLabelledBox(kit::IGraphics& g, std::string_view label, bool set) const;
  // A chevron pointing down whose tip lies at (x, cy + 2), halfWidth to each side.
  static void DrawChevron(kit::IGraphics& g, const kit::IColor& color, float x, float cy, float halfWidth);
  // A glyph: one polyline through points, 1.5 pixels wide.
  static void DrawGlyph(kit::IGraphics& g, const kit::IColor& color,
                        std::initializer_list<std::pair<float, float>> points);
  // A flat menu of names whose item i has tag i, checked when i is current.
  template <typename Names>
  static void FillFlatMenu(kit::IPopupMenu& menu, const Names& names, int current) {
    for (int i = 0; i < static_cast<int>(names.size()); ++i)
      menu.AddItem(std::string(names[static_cast<size_t>(i)]), i, i == current);
  }

private:
  int mMinTag;
  int mMaxTag;
  int mNoValue;
  kit::IPopupMenu mMenu;
};

} // namespace orvelle
