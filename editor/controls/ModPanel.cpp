/*
 * Draws the modulation matrix panel and handles its scrolling. Cards are stacked downward from the
 * title band with the heights in mCardHeights and shifted up by mScrollOffset. Each card's colour
 * and sub-card follow the slot's Source parameter, read through the plugin. A wheel event clamps
 * the new offset to ScrollLimit and hands it to mScrollFunc, which moves the separate card
 * controls, while the panel itself only redraws.
 */
#include "editor/controls/ModPanel.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/OrvellePlugin.h"
#include "editor/EditorColors.h"
#include "editor/EditorTypes.h"
#include "editor/ModPanelLayout.h"
#include "kit/graphics/IGraphics.h"

namespace orvelle {

namespace {

// Source 0, and any value outside 1..5, is drawn in the inactive colour.
const kit::IColor& SourceColor(int source) {
  switch (source) {
    case 1: return kEditorColors.sourceLFO;
    case 2: return kEditorColors.sourceEnvelope;
    case 3: return kEditorColors.sourceMacro;
    case 4: return kEditorColors.sourceVelocity;
    case 5: return kEditorColors.sourcePressure;
    default: return kEditorColors.inactive;
  }
}

// Entry 0 stays empty because an Off source has no sub-card; only indices 1..3 are read.
constexpr const char* kSubCardTitles[4] = {"", "LFO SETTINGS", "ENVELOPE SETTINGS", "MACRO SETTINGS"};
constexpr const char* kColumnHeads[4] = {"SOURCE", "DEST", "AMOUNT", "CURVE"};

} // namespace

int ModPanel::SlotSource(int slot) const {
  auto* plugin = dynamic_cast<OrvellePlugin*>(GetDelegate());
  // Example: slot 2 reads parameter kMod1Source + 2 * kModSlotStride.
  const int paramIdx = kMod1Source + kModSlotStride * slot;
  // A missing plugin or an index past the parameter count reads as 0, which draws as Off.
  if (!plugin || paramIdx >= plugin->NParams()) return 0;
  const kit::IParam* param = plugin->GetParam(paramIdx);
  if (!param) return 0;
  const double v = std::round(param->Value());  // halves away from zero
  // A non-finite value becomes 0, and clamping before the cast keeps the cast inside the int
  // range.
  return std::isfinite(v) ? static_cast<int>(std::clamp(v, 0.0, 5.0)) : 0;
}

// Content no taller than the panel gives a limit of 0, so the panel does not scroll.
float ModPanel::ScrollLimit() const { return std::max(mContentHeight - GetRECT().H(), 0.f); }

void ModPanel::OnMouseWheel(float, float, const kit::IMouseMod&, float delta) {
  // A positive delta scrolls toward the top. Example: delta 1 at offset 100 gives 70.
  mScrollOffset = std::clamp(mScrollOffset - kScrollPxPerWheelUnit * delta, 0.f, ScrollLimit());
  if (mScrollFunc) mScrollFunc(mScrollOffset);
  SetDirty(false);
}

void ModPanel::Draw(kit::IGraphics& g) {
  const kit::IRECT& r = GetRECT();
  const float L = r.L, T = r.T, R = r.R, B = r.B;
  g.FillRect(kEditorColors.background, r);

  const kit::IText title(11.f, kEditorColors.dimText, kFontMono, kit::EAlign::kNear, kit::EVAlign::kMiddle);

  const kit::IText number(18.f, kEditorColors.brightText, kFontMono, kit::EAlign::kNear, kit::EVAlign::kMiddle);
  const kit::IText head(11.f, kEditorColors.dimText, kFontMono);
  const kit::IText arrow(16.f, kit::IColor(180, 88, 84, 76), kFontRoboto);
  // The first card begins just under the title band.
  float cardTop = T + kModCardTitleHeight;
  for (int j = 0; j < kSlots; ++j) {
    const float h = mCardHeights[static_cast<size_t>(j)];
    const float top = cardTop - mScrollOffset;
    const float bottom = top + h;
    // The stack position advances before the cull test, so skipped cards still push later cards
    // down.
    cardTop += h;
    // Cards lying wholly above or below the panel are not drawn.
    if (T > bottom || top > B) continue;

    const kit::IRECT k(L + 14.f, top + 2.f, R - 14.f, bottom - 2.f);
    // Two faint shadow layers are drawn, then the card itself on top.
    g.FillRoundRect(kit::IColor(8, 0, 0, 0), kit::IRECT(k.L - 1.f, k.T + 1.f, k.R + 1.f, k.B + 3.f), 8.f);
    g.FillRoundRect(kit::IColor(12, 0, 0, 0), kit::IRECT(k.L, k.T + 1.f, k.R, k.B + 1.f), 8.f);
    g.FillRoundRect(kEditorColors.slotCard, k, 8.f);

    const int s = SlotSource(j);
    const kit::IColor& sourceColor = SourceColor(s);
    g.FillRoundRect(sourceColor, kit::IRECT(k.L, k.T + 4.f, k.L + 4.f, k.B - 4.f), 2.f);
    g.FillTriangle(sourceColor, k.L + 12.f, top + 13.f, k.L + 22.f, top + 18.f, k.L + 12.f, top + 23.f);
    g.DrawText(number, std::to_string(j + 1), kit::IRECT(k.L + 26.f, top + 8.f, k.L + 50.f, top + 30.f));

    const float x0 = k.L + 56.f;
    // The width from x0 to 8 pixels short of the card's right edge is split into four equal
    // columns.
    const float q = ((k.R - 8.f) - x0) / 4.f;
    for (int c = 0; c < 4; ++c) {
      const float cl = x0 + static_cast<float>(c) * q;
      g.DrawText(head, kColumnHeads[c], kit::IRECT(cl, top + 8.f, cl + q, top + 20.f));
    }
    // The arrow is centred on the boundary between the source and destination columns.
    g.DrawText(arrow, "\xE2\x86\x92", kit::IRECT(x0 + q - 12.f, top + 58.f, x0 + q + 12.f, top + 78.f));

    // The sub-card starts 120 pixels below the card's top, so it is drawn only for sources 1..3 on
    // cards taller than 130.
    if (s >= 1 && s <= 3 && h > 130.f) {
      g.FillRoundRect(kEditorColors.headerBand, kit::IRECT(k.L + 6.f, top + 120.f, k.R - 6.f, bottom - 6.f), 4.f);
      g.FillRect(kit::IColor(40, 0, 0, 0), kit::IRECT(k.L + 12.f, top + 119.5f, k.R - 12.f, top + 120.5f));
      g.FillCircle(sourceColor, k.L + 20.f, top + 132.f, 4.f);
      g.DrawText(title, kSubCardTitles[s], kit::IRECT(k.L + 30.f, top + 124.f, k.R - 20.f, top + 140.f));
    }
    // A divider is drawn after every card but the last.
    if (j < kSlots - 1)
      g.FillRect(kit::IColor(30, 0, 0, 0), kit::IRECT(L + 18.f, bottom - 0.5f, R - 18.f, bottom + 0.5f));
  }

  // The title stays in its band above the scrolling cards, which end where the band begins.
  g.FillRect(kEditorColors.background, kit::IRECT(L, T, R, T + kModCardTitleHeight));
  g.FillRect(kEditorColors.modTitleMarker, kit::IRECT(L + 24.f, T + 10.f, L + 26.5f, T + 18.f));
  g.DrawText(title, "MODULATION MATRIX", kit::IRECT(L + 30.5f, T + 8.f, R - 14.f, T + 20.f));
}

} // namespace orvelle
