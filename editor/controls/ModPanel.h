#pragma once
// The MOD view's background: the "MODULATION MATRIX" title and one card per modulation slot
// (shadow, source stripe and marker, slot number, column heads, the source-to-destination arrow
// and, for LFO, Envelope and Macro sources, the sub-card), scrolled by the wheel under the title,
// which stays in place. The controls on the cards are separate controls that the panel layout
// moves with the scroll; the panel keeps their records, so they live and die with the editor
// that holds the controls.
#include <array>
#include <functional>
#include <vector>

#include "kit/graphics/IControl.h"

namespace orvelle {

// The control indices of one slot's sub-cards.
struct ModSlotControls {
  std::vector<int> lfo;
  std::vector<int> envelope;
  std::vector<int> macro;
};

// One control placed on a card.
struct ModPanelItem {
  int controlIdx;
  int slot;         // 0..4
  bool inSubCard;   // shown only while the slot's source matches its sub-card
  float offset;     // top relative to the card's top
  float height;
  float absoluteY;  // card top + offset, unscrolled; set by each refresh
};

class ModPanel : public kit::IControl {
public:
  static constexpr int kSlots = 5;
  static constexpr float kScrollPxPerWheelUnit = 30.f;

  explicit ModPanel(const kit::IRECT& bounds) : IControl(bounds) {}

  void Draw(kit::IGraphics& g) override;
  void OnMouseWheel(float x, float y, const kit::IMouseMod& mod, float delta) override;

  // The slot's source as drawn: its Source parameter rounded and clamped to 0..5, 0 without one.
  int SlotSource(int slot) const;
  // The largest scroll offset for the current content and bounds.
  float ScrollLimit() const;

  float mScrollOffset = 0.f;
  float mContentHeight = 28.f + kSlots * 250.f;
  std::array<float, kSlots> mCardHeights{250.f, 250.f, 250.f, 250.f, 250.f};
  std::function<void(float)> mScrollFunc;  // told the new offset after a wheel scroll

  // The card controls, filled by the layout.
  std::array<ModSlotControls, kSlots> mSlotControls;
  std::vector<ModPanelItem> mItems;
};

} // namespace orvelle
