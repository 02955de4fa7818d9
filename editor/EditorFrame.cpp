/*
 * Creates the editor's graphics context, builds its frame and three views on the first layout
 * call, and connects the plug-in's editor hooks to whichever editor is open. BuildEditorLayout
 * fills an EditorLayoutContext whose three shared index lists go to BuildFXView, BuildModView and
 * BuildMainView and are read again by the tab bar's closure, so switching views shows and hides
 * controls by index. The about overlay is stored in the plug-in for the gear button's functions,
 * and the keyboard is looked up by tag whenever the computer keyboard sends a note.
 */
#include "editor/EditorFrame.h"

#include <algorithm>

#include "core/OrvellePlugin.h"
#include "editor/EditorColors.h"
#include "editor/EditorRefresh.h"
#include "editor/ModPanelLayout.h"
#include "editor/controls/GearButton.h"
#include "editor/controls/OrvelleAboutDialog.h"
#include "editor/controls/PanelSegments.h"
#include "editor/controls/PresetStrip.h"
#include "editor/controls/ViewTabBar.h"
#include "editor/views/EditorLayoutContext.h"
#include "kit/graphics/IControl.h"
#include "kit/graphics/controls/IVKeyboardControl.h"
#include "resources/EmbeddedFonts.h"

namespace orvelle {

namespace {

// The on-screen keyboard spans MIDI notes 36 through 72, which is 37 keys.
constexpr int kKeyboardLowNote = 36;
constexpr int kKeyboardHighNote = 72;

void BuildKeyboard(EditorLayoutContext& ctx) {
  const EditorGeometry& geo = ctx.geometry;
  // The keyboard fills the kKeyboardInset band from viewBottom down to the bottom edge, under the
  // views.
  auto* keyboard = new kit::IVKeyboardControl(kit::IRECT(geo.L, geo.viewBottom, geo.R, geo.B), kKeyboardLowNote,
                                              kKeyboardHighNote, true, kit::IColor(255, 230, 230, 228),
                                              kit::IColor(255, 28, 28, 32), kEditorColors.accent,
                                              kit::IColor(255, 60, 60, 68), kit::IColor(255, 255, 127, 0));
  ctx.graphics.AttachControl(keyboard, kTagKeyboard);
  kit::IGraphics* graphics = &ctx.graphics;
  // The handler captures this editor's graphics pointer, so notes typed on the computer keyboard
  // light the matching key here.
  graphics->SetQwertyMidiKeyHandlerFunc([graphics](const kit::IMidiMsg& msg) { KeyboardHighlightFunc(*graphics, msg); });
}

} // namespace

std::unique_ptr<kit::IGraphics> MakeEditorGraphics(OrvellePlugin& plugin) {
  auto graphics = std::make_unique<kit::IGraphics>(plugin, kEditorWidth, kEditorHeight, kEditorFPS, 1.f);
  const kit::PluginConfig& config = plugin.Config();
  const float w = static_cast<float>(kEditorWidth);
  const float h = static_cast<float>(kEditorHeight);
  // Scale limits are set only when all four size limits are positive. The lower limit takes the
  // larger minimum ratio and the upper limit the smaller maximum ratio, so neither side leaves its
  // range: minWidth 450 and minHeight 480 give max(0.5, 0.75) = 0.75.
  if (config.minWidth > 0 && config.maxWidth > 0 && config.minHeight > 0 && config.maxHeight > 0)
    graphics->SetScaleLimits(std::max(config.minWidth / w, config.minHeight / h),
                             std::min(config.maxWidth / w, config.maxHeight / h));
  return graphics;
}

void LayoutFunc(OrvellePlugin& plugin, kit::IGraphics* graphics) {
  if (graphics) BuildEditorLayout(plugin, *graphics);
}

void InstallEditorCallbacks(OrvellePlugin& plugin) {
  // Each lambda captures the plug-in by reference, so the plug-in must outlive the stored
  // functions.
  plugin.mMakeGraphicsFunc = [&plugin] { return MakeEditorGraphics(plugin); };
  plugin.mLayoutFunc = [&plugin](kit::IGraphics* graphics) { LayoutFunc(plugin, graphics); };
  // The open editor is looked up at each call, so a closed and re-opened one is never stale.
  plugin.mEditorRefreshFunc = [&plugin](int paramIdx) {
    if (auto* graphics = dynamic_cast<kit::IGraphics*>(plugin.GetEditorView()))
      RefreshControlsForParam(plugin, *graphics, paramIdx);
  };
  plugin.mEditorIdleFunc = [&plugin] {
    if (auto* graphics = dynamic_cast<kit::IGraphics*>(plugin.GetEditorView())) UpdateKnobModulation(plugin, *graphics);
  };
}

void BuildEditorLayout(OrvellePlugin& plugin, kit::IGraphics& g) {
  const kit::IRECT bounds = g.GetBounds();

  // A later call only re-fits the two full-window backgrounds.
  if (g.NControls() > 0) {
    g.GetControl(0)->SetTargetAndDrawRECTs(bounds);
    if (kit::IControl* segments = g.GetControlWithTag(kTagBackground)) segments->SetTargetAndDrawRECTs(bounds);
    return;
  }

  // Fonts are loaded before any control is attached, under the kFontRoboto and kFontMono names.
  g.LoadFont(kFontRoboto, resources::kRobotoRegularTtf, resources::kRobotoRegularTtfSize);
  g.LoadFont(kFontMono, resources::kJetBrainsMonoRegularTtf, resources::kJetBrainsMonoRegularTtfSize);
  g.AttachCornerResizer();
  g.AttachPanelBackground(kEditorColors.background);
  // The segmented background is tagged so that a resize can re-fit it and OnViewTabSelected can
  // switch its mode.
  g.AttachControl(new PanelSegments(bounds, kKeyboardInset), kTagBackground);
  g.EnableMouseOver(true);
  g.EnableMultiTouch(true);

  // The lists start empty and are shared, so the tab bar's closure, which copies them before the
  // views exist, still sees the indices added while the views are built.
  EditorLayoutContext ctx{plugin, g, EditorGeometry::FromBounds(bounds), std::make_shared<std::vector<int>>(),
                          std::make_shared<std::vector<int>>(), std::make_shared<std::vector<int>>()};
  const EditorGeometry& geo = ctx.geometry;

  // Header: preset strip, view tabs and gear button.
  g.AttachControl(new PresetStrip(kit::IRECT(geo.contentLeft + 8.f, geo.T + 8.f, geo.contentLeft + 0.4f * geo.contentWidth,
                                             geo.headerBottom - 8.f),
                                  &plugin));
  const ViewSwitchClosure closure{&plugin, &g, ctx.main, ctx.fx, ctx.mod};
  g.AttachControl(new ViewTabBar(kit::IRECT(geo.contentRight - 272.f, geo.T + 4.f, geo.contentRight - 32.f,
                                            geo.headerBottom - 2.f),
                                 [closure](EViewTab tab) { OnViewTabSelected(closure, tab); }, kViewMain));
  g.AttachControl(new GearButton(kit::IRECT(geo.contentRight - 28.f, geo.T + 8.f, geo.contentRight - 4.f, geo.T + 32.f),
                                 [&plugin] { OpenAboutFunc(plugin); },
                                 [&plugin] { return AboutVisibleFunc(plugin); }));

  // Every view is built before ApplyReverbModeLabels runs, because it relabels controls that must
  // already exist; -1 makes it read the current Reverb Mode.
  BuildFXView(ctx);
  BuildModView(ctx);
  BuildMainView(ctx);
  ApplyReverbModeLabels(plugin, g, -1);
  BuildKeyboard(ctx);

  // Last, so it lies over everything; it shows and hides itself.
  auto* about = new OrvelleAboutDialog(bounds, kProductInfo, nullptr);
  g.AttachControl(about);
  about->Hide(true);
  // Storing the overlay lets AboutVisibleFunc and OpenAboutFunc reach it; before any layout they
  // see null and report hidden or do nothing.
  plugin.mAboutDialog = about;
}

bool AboutVisibleFunc(const OrvellePlugin& plugin) {
  return plugin.mAboutDialog && !plugin.mAboutDialog->IsHidden();
}

void OpenAboutFunc(OrvellePlugin& plugin) {
  if (plugin.mAboutDialog) plugin.mAboutDialog->Show(OrvelleAboutDialog::kPageAbout);
}

void OnViewTabSelected(const ViewSwitchClosure& closure, EViewTab tab) {
  // The view is stored first because LayoutModPanel, reached through RefreshModPanel, shows card
  // controls only while mCurrentView is kViewMod.
  if (closure.plugin) closure.plugin->mCurrentView = tab;
  kit::IGraphics* g = closure.graphics;
  if (!g) return;
  if (auto* segments = dynamic_cast<PanelSegments*>(g->GetControlWithTag(kTagBackground))) {
    segments->mSegmentMode = tab;
    segments->SetDirty(false);
  }
  // Each view's controls are shown only for their own tab. A list without storage is skipped, and
  // an index without a control is ignored.
  const std::pair<const ViewList*, EViewTab> views[] = {
      {&closure.main, kViewMain}, {&closure.fx, kViewFX}, {&closure.mod, kViewMod}};
  for (const auto& [list, view] : views) {
    if (!*list) continue;
    for (int idx : **list)
      if (kit::IControl* control = g->GetControl(idx)) control->Hide(tab != view);
  }
  // Hides again the card controls outside the panel or of another source's sub-card.
  if (tab == kViewMod && closure.plugin) RefreshModPanel(*closure.plugin);
  g->SetAllControlsDirty();
}

std::function<void(kit::IControl&)> SetDisabledFunc(bool disabled) {
  return [disabled](kit::IControl& control) { control.SetDisabled(disabled); };
}

void KeyboardHighlightFunc(kit::IGraphics& graphics, const kit::IMidiMsg& msg) {
  auto* keyboard = dynamic_cast<kit::IVKeyboardControl*>(graphics.GetControlWithTag(kTagKeyboard));
  if (!keyboard) return;
  // Only statuses 0x80 to 0xAF pass this check. Note-on statuses 0x90 to 0x9F light the key, and
  // the rest of that range clears it.
  if (msg.mStatus < 0x80 || msg.mStatus > 0xAF) return;
  const int note = msg.mData1;
  // A note outside the keyboard's range, such as 30, is ignored.
  if (note < keyboard->GetMinNote() || note > keyboard->GetMaxNote()) return;
  keyboard->SetNoteIsPlayed(note, msg.mStatus >= 0x90 && msg.mStatus <= 0x9F);
  keyboard->SetDirty(false);
}

} // namespace orvelle
