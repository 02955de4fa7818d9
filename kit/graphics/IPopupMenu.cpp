/*
 * Builds and queries a menu's item list. Items live behind unique pointers, so the references that
 * AddItem and AddSubmenu return stay valid as more items are added, until Clear deletes them.
 */
#include "kit/graphics/IPopupMenu.h"

namespace kit {

IPopupMenu::Item& IPopupMenu::AddItem(std::string text, int tag, bool checked) {
  mItems.push_back(std::make_unique<Item>(std::move(text), tag, checked, nullptr));
  return *mItems.back();
}

IPopupMenu& IPopupMenu::AddSubmenu(std::string text, std::unique_ptr<IPopupMenu> submenu) {
  mItems.push_back(std::make_unique<Item>(std::move(text), -1, false, std::move(submenu)));
  return *mItems.back()->GetSubmenu();
}

void IPopupMenu::Clear() {
  mItems.clear();
  mChosenItemIdx = -1;
}

IPopupMenu::Item* IPopupMenu::GetItem(int index) {
  // An index out of range, including the -1 that means no choice, gives null.
  return index >= 0 && index < NItems() ? mItems[static_cast<size_t>(index)].get() : nullptr;
}

const IPopupMenu::Item* IPopupMenu::GetItem(int index) const {
  return index >= 0 && index < NItems() ? mItems[static_cast<size_t>(index)].get() : nullptr;
}

} // namespace kit
