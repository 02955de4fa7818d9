#pragma once
// The three header tabs "MAIN", "FX" and "MOD". A press on a tab makes it current and reports
// it to the tab function (which switches the view); the hovered tab's label brightens.
#include <array>
#include <functional>

#include "editor/EditorTypes.h"
#include "kit/graphics/IControl.h"

namespace orvelle {

class ViewTabBar : public kit::IControl {
public:
  ViewTabBar(const kit::IRECT& bounds, std::function<void(EViewTab)> tabFunc, int initialTab)
      : IControl(bounds), mTabFunc(std::move(tabFunc)), mCurrentTab(initialTab) {}

  void Draw(kit::IGraphics& g) override;
  void OnMouseDown(float x, float y, const kit::IMouseMod& mod) override;
  void OnMouseOver(float x, float y, const kit::IMouseMod& mod) override;
  void OnMouseOut() override;
  // Redrawn at every frame.
  bool IsDirty() override { return true; }

  int GetCurrentTab() const { return mCurrentTab; }
  int GetHoverTab() const { return mHoverTab; }
  // A tab's hit area as last drawn (all zero before the first drawing).
  const kit::IRECT& GetTabRect(int tab) const { return mTabRects[static_cast<size_t>(tab)]; }

  // The lit tab's underline: inset d and width u for tabs of width w.
  static float UnderlineInset(float tabWidth);
  static float UnderlineWidth(float tabWidth);

private:
  int TabAt(float x, float y) const;

  std::function<void(EViewTab)> mTabFunc;
  int mCurrentTab;
  std::array<kit::IRECT, 3> mTabRects{};
  int mHoverTab = -1;
};

} // namespace orvelle
