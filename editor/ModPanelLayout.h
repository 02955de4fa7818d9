#pragma once
// Placement of the modulation cards' controls: the card heights follow the slots' sources, the
// panel scrolls, and a control is shown only while the MOD view is, its card's sub-card matches
// the source and it lies wholly inside the panel below its title band. UI thread only.

namespace orvelle {

class OrvellePlugin;
class ModPanel;

inline constexpr float kModCardTitleHeight = 28.f;  // the title band above the cards
inline constexpr float kModCardHeight = 120.f;
inline constexpr float kModCardGrownHeight = 250.f;  // with an LFO, Envelope or Macro sub-card

// The slot's source as the layout reads it: its Source value truncated toward zero.
int ModSlotSource(const OrvellePlugin& plugin, int slot);
// The card height for that source.
float ModCardHeightFor(int source);

// The MOD view's panel in the open editor, null when none.
ModPanel* FindModPanel(const OrvellePlugin& plugin);
// Recomputes the card heights from the sources, clamps the scroll to the new content and
// re-places every card control. Does nothing while no editor is open.
void RefreshModPanel(OrvellePlugin& plugin);
// Places every card control for scroll offset and sets its visibility.
void LayoutModPanel(OrvellePlugin& plugin, float offset);
// Scrolls by a wheel amount: -30 pixels per unit, within the content.
void ScrollModPanel(OrvellePlugin& plugin, float wheel);

} // namespace orvelle
