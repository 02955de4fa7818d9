#pragma once
// The preset selector in the header: previous arrow, "PRESET" pill, next arrow and the current
// preset's name. It offers the factory presets while the start-up scan found no preset file,
// else the preset files only. The arrows step with wrap-around; any other press opens a menu
// of the whole list grouped by category. File and folder names are shown as valid text on one
// line, shortened with an ellipsis where they are too long. UI thread only.
#include <string>

#include "kit/graphics/IControl.h"
#include "kit/graphics/IPopupMenu.h"

namespace orvelle {

class OrvellePlugin;

class PresetStrip : public kit::IControl {
public:
  // plugin may be null: the strip then draws nothing and does nothing.
  PresetStrip(const kit::IRECT& bounds, OrvellePlugin* plugin) : IControl(bounds), mPlugin(plugin) {}

  void Draw(kit::IGraphics& g) override;
  void OnMouseDown(float x, float y, const kit::IMouseMod& mod) override;
  void OnMouseOver(float x, float y, const kit::IMouseMod& mod) override;
  void OnMouseOut() override;
  void OnPopupMenuSelection(kit::IPopupMenu* menu, int valIdx) override;
  // Redrawn at every frame: the name follows what the audio thread applied.
  bool IsDirty() override { return true; }

  // Fills the menu with the offered list, the current preset checked.
  void BuildPresetMenu();
  const kit::IPopupMenu& GetMenu() const { return mMenu; }
  // The name drawn, before any shortening: the current file ("Default" before any loaded) or
  // factory preset ("Init").
  std::string CurrentName() const;
  // Menu entries keep at most this many characters.
  static constexpr size_t kMenuNameChars = 48;
  bool IsHoverPrev() const { return mHoverPrev; }
  bool IsHoverNext() const { return mHoverNext; }

  // The zones, from the bounds.
  kit::IRECT PrevArrowRect() const;
  kit::IRECT PillRect() const;
  kit::IRECT NextArrowRect() const;
  kit::IRECT NameRect() const;

private:
  bool FileMode() const;
  // One arrow press: direction -1 previous, +1 next.
  void Step(int direction);
  void DrawArrowButton(kit::IGraphics& g, const kit::IRECT& r, bool pointsLeft, bool lit) const;

  OrvellePlugin* mPlugin;
  bool mHoverPrev = false;
  bool mHoverNext = false;
  kit::IPopupMenu mMenu;
  // The name as last drawn, before and after shortening to the name's room.
  std::string mDrawnName;
  std::string mFittedName;
};

} // namespace orvelle
