/*
 * Lays out the mod view as a scrollable panel with one card per slot, stacked at a fixed pitch.
 * Each card carries its own source, destination, amount and curve controls, plus three sub-cards
 * (LFO, envelope, macro) that share one area. SlotCardBuilder attaches each control hidden to the
 * mod list and records its offset from the card top in the panel's items. Sub-card controls also
 * go into that slot's list for their sub-card. Scrolling calls back into the layout with the new
 * offset.
 */
#include "core/OrvellePlugin.h"
#include "editor/EditorColors.h"
#include "editor/ModPanelLayout.h"
#include "editor/controls/EnvelopeDisplay.h"
#include "editor/controls/LFOShapeSelector.h"
#include "editor/controls/LFOWaveformDisplay.h"
#include "editor/controls/MiniKnob.h"
#include "editor/controls/ModCurveSelector.h"
#include "editor/controls/ModDestSelector.h"
#include "editor/controls/ModPanel.h"
#include "editor/controls/ModSourceSelector.h"
#include "editor/controls/PillToggle.h"
#include "editor/controls/RetriggerButton.h"
#include "editor/views/EditorLayoutContext.h"
#include "kit/graphics/controls/ITextControl.h"
#include "kit/graphics/controls/IVButtonControl.h"

namespace orvelle {

namespace {

constexpr float kSubCardOffset = 142.f;  // the sub-card's controls start this far below the card top
constexpr const char* kEnvelopeLabels[4] = {"A", "D", "S", "R"};

// Attaches the cards' controls of one slot whose card starts at y (unscrolled).
class SlotCardBuilder {
public:
  // y is the card's top before any scrolling.
  SlotCardBuilder(EditorLayoutContext& ctx, ModPanel& panel, int slot, float y)
      : mCtx(ctx), mPanel(panel), mSlot(slot), mY(y) {}

  // A control on the card itself.
  void OnCard(kit::IControl* control) { Attach(control, nullptr); }
  // A control of one of the sub-cards.
  void OnSubCard(kit::IControl* control, std::vector<int> ModSlotControls::*list) { Attach(control, list); }

  float CardTop() const { return mY; }
  float SubCardTop() const { return mY + kSubCardOffset; }

private:
  // The item stores the control's offset from the card top and its height, so the panel can move
  // it when it scrolls. The flag marks sub-card controls, and the last field starts at 0.
  void Attach(kit::IControl* control, std::vector<int> ModSlotControls::*list) {
    const kit::IRECT r = control->GetRECT();
    mCtx.AttachToView(mCtx.mod, control, true);
    // The control just attached is the last one, so its index is NControls() - 1.
    const int idx = mCtx.graphics.NControls() - 1;
    // The member pointer selects which of the slot's lists (lfo, envelope or macro) gets the
    // index.
    if (list) (mPanel.mSlotControls[static_cast<size_t>(mSlot)].*list).push_back(idx);
    mPanel.mItems.push_back({idx, mSlot, list != nullptr, r.T - mY, r.H(), 0.f});
  }

  EditorLayoutContext& mCtx;
  ModPanel& mPanel;
  int mSlot;
  float mY;
};

} // namespace

void BuildModView(EditorLayoutContext& ctx) {
  const EditorGeometry& geo = ctx.geometry;
  OrvellePlugin& plugin = ctx.plugin;
  auto* panel = new ModPanel(kit::IRECT(geo.contentLeft, geo.headerBottom, geo.contentRight, geo.viewBottom));
  ctx.AttachToView(ctx.mod, panel, true);
  // The plugin keeps the panel's index and top for later layout and refresh calls.
  plugin.mModPanelControlIdx = ctx.graphics.NControls() - 1;
  plugin.mModPanelTop = geo.headerBottom;

  const float contentTop = geo.headerBottom + kModCardTitleHeight;
  // The card content runs from 64 in on the left to 22 in on the right, split into four columns.
  const float cl = geo.contentLeft + 64.f;
  const float cr = geo.contentRight - 22.f;
  const float column = (cr - cl) / 4.f;
  // centre(i) is the middle of column i, counted from 1; centre(1) is half a column in from cl.
  auto centre = [&](int i) { return cl + (static_cast<float>(i) - 0.5f) * column; };
  const float ah = cl + 12.f;
  const kit::IText ccText(12.f, kEditorColors.dimText, kFontMono);

  for (int s = 0; s < ModPanel::kSlots; ++s) {
    // Cards are stacked kModCardGrownHeight apart, below the title height.
    SlotCardBuilder card(ctx, *panel, s, contentTop + kModCardGrownHeight * static_cast<float>(s));
    const float y = card.CardTop();
    const float ys = card.SubCardTop();
    // Maps a slot-relative parameter to this slot's parameter index.
    auto param = [s](EModSlotParam p) { return ModSlotParam(s, p); };

    card.OnCard(new ModSourceSelector({centre(1) - 80.f, y + 49.f, centre(1) + 80.f, y + 87.f}, param(kModSlotSource)));
    card.OnCard(new ModDestSelector({centre(2) - 80.f, y + 49.f, centre(2) + 80.f, y + 87.f}, param(kModSlotDest),
                                    kModDestinationGroups));
    card.OnCard(new MiniKnob({centre(3) - 40.f, y + 20.f, centre(3) + 40.f, y + 100.f}, param(kModSlotAmount),
                             kEditorColors.mutedAccent, "AMOUNT", true, false));
    card.OnCard(new ModCurveSelector({centre(4) - 70.f, y + 49.f, centre(4) + 70.f, y + 87.f}, param(kModSlotCurve)));

    // LFO sub-card
    const auto lfo = &ModSlotControls::lfo;
    // The LFO controls run left to right from ah, 12 in from the content left.
    card.OnSubCard(new PillToggle({ah, ys + 10.f, ah + 80.f, ys + 38.f}, ModSlotSyncParam(s), "Free", "Sync"), lfo);
    card.OnSubCard(new MiniKnob({ah + 110.f, ys, ah + 180.f, ys + 70.f}, param(kModSlotLFORate), kEditorColors.accent,
                                "Rate", true, true),
                   lfo);
    card.OnSubCard(new LFOShapeSelector({ah + 200.f, ys + 14.f, ah + 310.f, ys + 48.f}, param(kModSlotLFOShape)), lfo);
    card.OnSubCard(new MiniKnob({ah + 330.f, ys, ah + 400.f, ys + 70.f}, param(kModSlotLFODepth), kEditorColors.accent,
                                "Depth", true, true),
                   lfo);
    card.OnSubCard(new RetriggerButton({ah + 420.f, ys + 14.f, ah + 520.f, ys + 48.f}, param(kModSlotLFORetrigger)),
                   lfo);
    // The waveform display reads shape, depth, amount and curve, along with the plugin's stored
    // phase for this slot.
    card.OnSubCard(new LFOWaveformDisplay({cr - 140.f, ys + 2.f, cr - 10.f, ys + 67.f}, param(kModSlotLFOShape),
                                          param(kModSlotLFODepth), param(kModSlotAmount), param(kModSlotCurve), s,
                                          &plugin.mLFOPhases[static_cast<size_t>(s)]),
                   lfo);

    // Envelope sub-card
    const auto envelope = &ModSlotControls::envelope;
    for (int k = 0; k < 4; ++k) {
      // The four A, D, S and R knobs are 70 wide at an 85 pitch.
      const float x = cl + 20.f + 85.f * static_cast<float>(k);
      card.OnSubCard(new MiniKnob({x, ys, x + 70.f, ys + 70.f}, param(static_cast<EModSlotParam>(kModSlotEnvA + k)),
                                  kEditorColors.accent, kEnvelopeLabels[k], true, true),
                     envelope);
    }
    card.OnSubCard(new EnvelopeDisplay({cr - 140.f, ys + 2.f, cr - 10.f, ys + 67.f}, param(kModSlotEnvA),
                                       param(kModSlotEnvD), param(kModSlotEnvS), param(kModSlotEnvR)),
                   envelope);

    // Macro sub-card: the button only plays its click; the macro values are never written.
    const auto macro = &ModSlotControls::macro;
    // This control gets SplashClickActionFunc as its action and no parameter.
    card.OnSubCard(new kit::IVButtonControl({cl + 20.f, ys + 10.f, cl + 130.f, ys + 44.f}, kit::SplashClickActionFunc,
                                            "MIDI Learn"),
                   macro);
    card.OnSubCard(new kit::ITextControl({cl + 150.f, ys + 10.f, cl + 230.f, ys + 44.f}, "CC 1", ccText), macro);
  }

  // Scrolling passes its offset to LayoutModPanel, which places the recorded items again.
  panel->mScrollFunc = [&plugin](float offset) { LayoutModPanel(plugin, offset); };
  // This runs once every slot's items are recorded, so the refresh sees the whole panel.
  RefreshModPanel(plugin);
}

} // namespace orvelle
