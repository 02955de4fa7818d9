/*
 * Lays out four fixed zones measured from the left edge of the bounds, and routes presses, hover
 * and menu choices to one of two preset sources. FileMode picks the source at each call: the
 * plugin's factory table, or the files held by the preset manager. A factory choice is only
 * requested from the plugin, and the shown name changes once the current index does, which is why
 * the name is read anew at every drawing. A file choice loads directly through the manager. Draw
 * caches the shortened name so that text fitting runs only when the name changes.
 */
#include "editor/controls/PresetStrip.h"

#include <memory>
#include <utility>

#include "core/OrvellePlugin.h"
#include "core/presets/FactoryPresets.h"
#include "editor/EditorColors.h"
#include "editor/EditorTypes.h"
#include "editor/controls/ShownText.h"
#include "kit/graphics/IGraphics.h"

namespace orvelle {

namespace {
constexpr float kTextSize = 11.f;
constexpr float kRadius = 4.f;
constexpr float kFrameWidth = 0.8f;
constexpr float kArrowHalfHeight = 9.f;
// Serves as the wrap target when stepping and as the upper bound of a valid factory index.
constexpr int kLastFactoryPreset = kFactoryPresetCount - 1;
} // namespace

// The zones are: previous arrow 2..20, pill 22..74, next arrow 76..94, and the name from 98 to 2
// px short of the right edge. The arrows and the pill are 18 px tall and centred vertically.
kit::IRECT PresetStrip::PrevArrowRect() const {
  const kit::IRECT& b = GetRECT();
  return {b.L + 2.f, b.MH() - kArrowHalfHeight, b.L + 20.f, b.MH() + kArrowHalfHeight};
}

kit::IRECT PresetStrip::PillRect() const {
  const kit::IRECT& b = GetRECT();
  return {b.L + 22.f, b.MH() - kArrowHalfHeight, b.L + 74.f, b.MH() + kArrowHalfHeight};
}

kit::IRECT PresetStrip::NextArrowRect() const {
  const kit::IRECT& b = GetRECT();
  return {b.L + 76.f, b.MH() - kArrowHalfHeight, b.L + 94.f, b.MH() + kArrowHalfHeight};
}

kit::IRECT PresetStrip::NameRect() const {
  const kit::IRECT& b = GetRECT();
  return {b.L + 98.f, b.T + 2.f, b.R - 2.f, b.B - 2.f};
}

// Decided at every use; the scan behind it ran once, so the answer never changes in a run.
bool PresetStrip::FileMode() const { return mPlugin && !mPlugin->mPresetManager.mEntries.empty(); }

std::string PresetStrip::CurrentName() const {
  if (!mPlugin) return {};
  if (FileMode()) return ShownText(mPlugin->mPresetManager.CurrentName());
  // Any index outside the table, for example −1, shows as "Init".
  const int f = mPlugin->mCurrentFactoryPreset.load(std::memory_order_relaxed);
  if (f < 0 || f > kLastFactoryPreset) return "Init";
  return std::string(kFactoryPresets[static_cast<size_t>(f)].name);
}

void PresetStrip::OnMouseDown(float x, float, const kit::IMouseMod&) {
  if (!mPlugin) return;
  const float left = GetRECT().L;
  if (x < left + 20.f) {
    Step(-1);
  } else if (x >= left + 76.f && x <= left + 94.f) {
    Step(+1);
  } else {
    BuildPresetMenu();
    GetUI()->CreatePopupMenu(*this, mMenu, GetRECT(), 0);
  }
  SetDirty(false);
}

void PresetStrip::Step(int direction) {
  if (!FileMode()) {
    // The request does not move the current index: the audio thread does once it applied it.
    const int f = mPlugin->mCurrentFactoryPreset.load(std::memory_order_relaxed);
    int index = 0;
    if (direction < 0) {
      // Both directions wrap around. Example: from f = 0 or f = −1, stepping back goes to the last
      // preset. From the last preset or beyond, stepping forward goes to 0.
      index = f <= 0 ? kLastFactoryPreset : f - 1;
    } else {
      index = f < kLastFactoryPreset ? f + 1 : 0;
    }
    mPlugin->RequestFactoryPreset(index);
    return;
  }
  // A file becomes current only once it loaded. Files that fail are passed over, so one
  // broken file never blocks the way; when none loads nothing changes.
  PresetManager& manager = mPlugin->mPresetManager;
  const int n = static_cast<int>(manager.mEntries.size());
  const int current = manager.mCurrent;
  // With no valid current file, the start index is chosen so the first step lands on the first
  // file going forward (−1 + 1 = 0) or on the last file going back ((0 − 1 + n) % n).
  int index = current >= 0 && current < n ? current : (direction > 0 ? -1 : 0);
  for (int tries = 0; tries < n; ++tries) {
    // Adding n keeps the remainder non-negative when direction is −1. The loop tries each file at
    // most once, and with a valid current file its last try is that file itself. Example: n = 4
    // and current = 3, stepping forward, tries 0, 1, 2 and then 3.
    index = (index + direction + n) % n;
    if (manager.LoadByIndex(index, *mPlugin)) return;
  }
}

void PresetStrip::BuildPresetMenu() {
  mMenu.Clear();
  if (!mPlugin) return;
  if (!FileMode()) {
    const int current = mPlugin->mCurrentFactoryPreset.load(std::memory_order_relaxed);
    kit::IPopupMenu* submenu = nullptr;
    std::string_view category;
    for (int i = 0; i < kFactoryPresetCount; ++i) {
      const FactoryPreset& preset = kFactoryPresets[static_cast<size_t>(i)];
      // Categories group runs in table order; a category that recurs later starts a new run.
      if (!submenu || preset.category != category) {
        category = preset.category;
        submenu = &mMenu.AddSubmenu(std::string(category), std::make_unique<kit::IPopupMenu>(std::string(category)));
      }
      // Each item is tagged with its table index, which selection maps back to a preset, and it is
      // checked when it is the current preset.
      submenu->AddItem(std::string(preset.name), i, i == current);
    }
    return;
  }
  // Folder and file names, whatever their bytes, as short single lines.
  auto menuText = [](const std::string& name) { return ShortenText(ShownText(name), kMenuNameChars); };
  const PresetManager& manager = mPlugin->mPresetManager;
  for (const PresetCategory& category : manager.mCategories) {
    const std::string title = menuText(category.name);
    kit::IPopupMenu& submenu = mMenu.AddSubmenu(title, std::make_unique<kit::IPopupMenu>(title));
    // The tags are indices into mEntries, the same values that LoadByIndex takes.
    for (int32_t index : category.entryIndices)
      submenu.AddItem(menuText(manager.mEntries[static_cast<size_t>(index)].name), index, index == manager.mCurrent);
  }
}

// The chosen item's tag identifies the preset, so its position within a submenu does not matter.
// Tags out of range for the current source are ignored.
void PresetStrip::OnPopupMenuSelection(kit::IPopupMenu* menu, int) {
  if (!menu || !mPlugin) return;
  const kit::IPopupMenu::Item* item = menu->GetChosenItem();
  if (!item) return;
  const int tag = item->GetTag();
  if (FileMode()) {
    PresetManager& manager = mPlugin->mPresetManager;
    if (tag >= 0 && tag < static_cast<int>(manager.mEntries.size())) manager.LoadByIndex(tag, *mPlugin);
  } else if (tag >= 0 && tag <= kLastFactoryPreset) {
    mPlugin->RequestFactoryPreset(tag);
  }
  SetDirty(false);
}

// The hover zones follow the arrow zones, and a redraw is asked for only when one of the flags
// changes.
void PresetStrip::OnMouseOver(float x, float, const kit::IMouseMod&) {
  const float left = GetRECT().L;
  const bool prev = x < left + 20.f;
  const bool next = x > left + 76.f && x < left + 94.f;
  if (prev == mHoverPrev && next == mHoverNext) return;
  mHoverPrev = prev;
  mHoverNext = next;
  SetDirty(false);
}

void PresetStrip::OnMouseOut() {
  if (!mHoverPrev && !mHoverNext) return;
  mHoverPrev = mHoverNext = false;
  SetDirty(false);
}

void PresetStrip::Draw(kit::IGraphics& g) {
  if (!mPlugin) return;
  DrawArrowButton(g, PrevArrowRect(), true, mHoverPrev);
  DrawArrowButton(g, NextArrowRect(), false, mHoverNext);

  const kit::IRECT pill = PillRect();
  g.FillRoundRect(kEditorColors.presetPill, pill, kRadius);
  g.DrawRoundRect(kEditorColors.presetPillFrame, pill, kRadius, kFrameWidth);
  g.DrawText(kit::IText(kTextSize, kEditorColors.labelText, kFontMono), "PRESET", pill);

  const kit::IText nameStyle(kTextSize, kEditorColors.brightText, kFontMono, kit::EAlign::kNear,
                             kit::EVAlign::kMiddle);
  // Drawn at every frame: shorten a name again only when it changed.
  if (std::string name = CurrentName(); name != mDrawnName) {
    // The fitting uses the same style and NameRect width as the DrawText below, so the cached text
    // is exactly the one that fits the drawn box.
    mFittedName = ElideText(g, nameStyle, name, NameRect().W());
    mDrawnName = std::move(name);
  }
  g.DrawText(nameStyle, mFittedName, NameRect());
}

// Only a lit arrow gets the pill's frame. An unlit arrow is just its fill with a dim triangle.
void PresetStrip::DrawArrowButton(kit::IGraphics& g, const kit::IRECT& r, bool pointsLeft, bool lit) const {
  g.FillRoundRect(lit ? kEditorColors.presetArrowLit : kEditorColors.presetArrow, r, kRadius);
  if (lit) g.DrawRoundRect(kEditorColors.presetPillFrame, r, kRadius, kFrameWidth);
  const kit::IColor& arrow = lit ? kEditorColors.brightText : kEditorColors.dimText;
  const float qx = r.MW();
  const float qy = r.MH();
  // For a left arrow, tip = −3 puts the apex at qx − 3 and the 10 px tall base at qx + 3. A right
  // arrow mirrors this.
  const float tip = pointsLeft ? -3.f : 3.f;
  g.FillTriangle(arrow, qx - tip, qy - 5.f, qx + tip, qy, qx - tip, qy + 5.f);
}

} // namespace orvelle
