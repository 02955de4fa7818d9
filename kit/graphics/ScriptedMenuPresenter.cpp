/*
 * Records every presentation before using the next queued path, dismissals included, so GetShown
 * holds one entry per Present call.
 */
#include "kit/graphics/ScriptedMenuPresenter.h"

namespace kit {

IPopupMenu* ScriptedMenuPresenter::Present(IPopupMenu& menu, const IRECT& anchor) {
  Shown shown;
  shown.anchor = anchor;
  for (int i = 0; i < menu.NItems(); ++i) {
    shown.itemTexts.push_back(menu.GetItem(i)->GetText());
    shown.itemChecked.push_back(menu.GetItem(i)->GetChecked());
  }
  mShown.push_back(std::move(shown));

  if (mScript.empty()) return nullptr;
  const std::vector<int> path = std::move(mScript.front());
  mScript.pop_front();
  // Walk the path as a user would: through submenus to an enabled plain item.
  IPopupMenu* current = &menu;
  // For example, {2, 0} opens the submenu of root item 2 and chooses its first item.
  for (size_t step = 0; step < path.size(); ++step) {
    // A missing or disabled item dismisses the menu, as does a path that ends on a submenu entry
    // or runs past a plain item; the script entry is used up either way.
    IPopupMenu::Item* item = current->GetItem(path[step]);
    if (!item || !item->GetEnabled()) return nullptr;
    const bool lastStep = step + 1 == path.size();
    if (item->GetSubmenu()) {
      if (lastStep) return nullptr;
      current = item->GetSubmenu();
      continue;
    }
    if (!lastStep) return nullptr;
    current->SetChosenItemIdx(path[step]);
    return current;
  }
  return nullptr;
}

} // namespace kit
