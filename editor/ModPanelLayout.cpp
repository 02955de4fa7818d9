/*
 * Lays out the MOD view's scrolling panel of modulation cards. Card heights come from each slot's
 * Source value, and the content height is the title band plus those heights. The scroll offset is
 * kept between zero and the amount by which the content overflows the panel bottom.
 * RefreshModPanel recomputes heights and each item's absolute Y and then calls LayoutModPanel,
 * which shifts every card control by the offset and decides its visibility. ScrollModPanel changes
 * only the offset; both the offset and the panel top live in the plug-in.
 */
#include "editor/ModPanelLayout.h"

#include <algorithm>
#include <cmath>

#include "core/OrvellePlugin.h"
#include "editor/EditorTypes.h"
#include "editor/controls/ModPanel.h"
#include "kit/graphics/IGraphics.h"

namespace orvelle {

namespace {

kit::IGraphics* EditorGraphics(const OrvellePlugin& plugin) {
  return dynamic_cast<kit::IGraphics*>(plugin.GetEditorView());
}

// The panel's bottom: the view bottom of the open editor, else of the design size.
float PanelBottom(const kit::IGraphics* g) {
  // Without an open editor the design size of 900 × 640 is used, which gives a bottom of 640 - 80
  // = 560.
  const kit::IRECT bounds =
      g ? g->GetBounds() : kit::IRECT(0.f, 0.f, static_cast<float>(kEditorWidth), static_cast<float>(kEditorHeight));
  return EditorGeometry::FromBounds(bounds).viewBottom;
}

std::array<float, ModPanel::kSlots> CardHeights(const OrvellePlugin& plugin) {
  std::array<float, ModPanel::kSlots> heights{};
  for (int j = 0; j < ModPanel::kSlots; ++j)
    heights[static_cast<size_t>(j)] = ModCardHeightFor(ModSlotSource(plugin, j));
  return heights;
}

float ContentHeight(const std::array<float, ModPanel::kSlots>& heights) {
  // The title band counts as content, so two slots of 120 and 250 give 28 + 120 + 250 = 398.
  float c = kModCardTitleHeight;
  for (float h : heights) c += h;
  return c;
}

float ScrollLimit(const OrvellePlugin& plugin, float contentHeight, const kit::IGraphics* g) {
  // The limit is the content's overflow past the visible panel and is never negative. A content of
  // 650 in a panel from 60 to 560 allows 150 pixels of scroll, and a shorter content allows none.
  return std::max(contentHeight - (PanelBottom(g) - plugin.mModPanelTop), 0.f);
}

bool InSlotList(const std::vector<int>& list, int controlIdx) {
  return std::find(list.begin(), list.end(), controlIdx) != list.end();
}

} // namespace

int ModSlotSource(const OrvellePlugin& plugin, int slot) {
  const double v = plugin.GetParam(ModSlotParam(slot, kModSlotSource))->Value();
  return static_cast<int>(std::trunc(v));  // the stored value lies in 0..5
}

float ModCardHeightFor(int source) {
  // Any source from kModSourceLFO through kModSourceMacro, inclusive, gets the grown card; every
  // other source gets the plain one.
  return source >= kModSourceLFO && source <= kModSourceMacro ? kModCardGrownHeight : kModCardHeight;
}

ModPanel* FindModPanel(const OrvellePlugin& plugin) {
  const kit::IGraphics* g = EditorGraphics(plugin);
  // The panel is found through the index the plug-in stored. The cast gives null if that index
  // holds another kind of control.
  return g ? dynamic_cast<ModPanel*>(g->GetControl(plugin.mModPanelControlIdx)) : nullptr;
}

void RefreshModPanel(OrvellePlugin& plugin) {
  kit::IGraphics* g = EditorGraphics(plugin);
  if (!g) return;
  const std::array<float, ModPanel::kSlots> heights = CardHeights(plugin);
  const float content = ContentHeight(heights);
  if (ModPanel* panel = FindModPanel(plugin)) {
    panel->mContentHeight = content;
    panel->mCardHeights = heights;
    panel->SetDirty(false);
    std::array<float, ModPanel::kSlots> cardTops{};
    // Cards stack below the title band: heights of 120 and 250 put the first card at top + 28 and
    // the second at top + 148.
    float top = plugin.mModPanelTop + kModCardTitleHeight;
    for (size_t j = 0; j < heights.size(); ++j) {
      cardTops[j] = top;
      top += heights[j];
    }
    // Each item's absolute Y is its card's top plus its offset within the card. An item whose slot
    // is out of range keeps its old position.
    for (ModPanelItem& item : panel->mItems)
      if (item.slot >= 0 && item.slot < ModPanel::kSlots)
        item.absoluteY = cardTops[static_cast<size_t>(item.slot)] + item.offset;
  }
  // The scroll is clamped before layout, because shrinking cards can leave the old offset past the
  // new limit. This step runs even when no panel is found.
  plugin.mModPanelScroll = std::clamp(plugin.mModPanelScroll, 0.f, ScrollLimit(plugin, content, g));
  LayoutModPanel(plugin, plugin.mModPanelScroll);
}

void LayoutModPanel(OrvellePlugin& plugin, float offset) {
  kit::IGraphics* g = EditorGraphics(plugin);
  if (!g) return;
  // The offset is stored even when no panel is found.
  plugin.mModPanelScroll = offset;
  ModPanel* panel = FindModPanel(plugin);
  if (!panel) return;
  const float panelBottom = PanelBottom(g);
  const bool modShown = plugin.mCurrentView == kViewMod;
  for (const ModPanelItem& item : panel->mItems) {
    kit::IControl* control = g->GetControl(item.controlIdx);
    if (!control) continue;
    const float top = item.absoluteY - offset;
    const float bottom = top + item.height;
    const kit::IRECT& r = control->GetRECT();
    // Only the vertical extent changes; the left and right edges are kept.
    control->SetTargetAndDrawRECTs(kit::IRECT(r.L, top, r.R, bottom));
    // Shown only wholly below the title band, where the cards are drawn, and above the bottom.
    bool show = modShown && top >= plugin.mModPanelTop + kModCardTitleHeight && bottom <= panelBottom;
    // A sub-card control stays visible only if it is in the list for the slot's current source.
    // With any other source, all of that slot's sub-card controls are hidden.
    if (show && item.inSubCard) {
      const ModSlotControls& lists = panel->mSlotControls[static_cast<size_t>(item.slot)];
      const int source = ModSlotSource(plugin, item.slot);
      show = (source == kModSourceLFO && InSlotList(lists.lfo, item.controlIdx)) ||
             (source == kModSourceEnvelope && InSlotList(lists.envelope, item.controlIdx)) ||
             (source == kModSourceMacro && InSlotList(lists.macro, item.controlIdx));
    }
    control->Hide(!show);
  }
  panel->mScrollOffset = offset;
  panel->SetDirty(false);
  g->SetAllControlsDirty();
}

void ScrollModPanel(OrvellePlugin& plugin, float wheel) {
  const kit::IGraphics* g = EditorGraphics(plugin);
  const float limit = ScrollLimit(plugin, ContentHeight(CardHeights(plugin)), g);
  // A positive wheel amount lowers the offset toward the top. The result is clamped to 0..limit
  // before the controls are placed.
  plugin.mModPanelScroll = std::clamp(plugin.mModPanelScroll - ModPanel::kScrollPxPerWheelUnit * wheel, 0.f, limit);
  LayoutModPanel(plugin, plugin.mModPanelScroll);
}

} // namespace orvelle
