#pragma once
// A pop-up menu with items, check marks and submenus, and the interface that shows one.
#include <memory>
#include <string>
#include <vector>

#include "kit/graphics/IGraphicsStructs.h"

namespace kit {

class IPopupMenu {
public:
  class Item {
  public:
    Item(std::string text, int tag, bool checked, std::unique_ptr<IPopupMenu> submenu)
        : mText(std::move(text)), mTag(tag), mChecked(checked), mSubmenu(std::move(submenu)) {}

    const std::string& GetText() const { return mText; }
    int GetTag() const { return mTag; }
    bool GetChecked() const { return mChecked; }
    void SetChecked(bool checked) { mChecked = checked; }
    bool GetEnabled() const { return mEnabled; }
    void SetEnabled(bool enabled) { mEnabled = enabled; }
    // An item that opens a submenu is never chosen itself.
    IPopupMenu* GetSubmenu() const { return mSubmenu.get(); }

  private:
    std::string mText;
    int mTag = -1;
    bool mChecked = false;
    bool mEnabled = true;
    std::unique_ptr<IPopupMenu> mSubmenu;
  };

  explicit IPopupMenu(std::string title = {}) : mTitle(std::move(title)) {}

  const std::string& GetTitle() const { return mTitle; }
  Item& AddItem(std::string text, int tag = -1, bool checked = false);
  // Adds an entry that opens submenu; returns the submenu, which the menu owns.
  IPopupMenu& AddSubmenu(std::string text, std::unique_ptr<IPopupMenu> submenu);
  // Deletes every item and submenu and forgets the choice.
  void Clear();

  int NItems() const { return static_cast<int>(mItems.size()); }
  Item* GetItem(int index);
  const Item* GetItem(int index) const;

  // The item chosen in this menu, -1 when none.
  int GetChosenItemIdx() const { return mChosenItemIdx; }
  void SetChosenItemIdx(int index) { mChosenItemIdx = index; }
  const Item* GetChosenItem() const { return GetItem(mChosenItemIdx); }

private:
  std::string mTitle;
  std::vector<std::unique_ptr<Item>> mItems;
  int mChosenItemIdx = -1;
};

// Shows a menu modally. Returns the menu or submenu in which an item was chosen, with its chosen
// index set, or null when the user dismissed it. anchor is in window pixels.
class IPopupMenuPresenter {
public:
  virtual ~IPopupMenuPresenter() = default;
  virtual IPopupMenu* Present(IPopupMenu& menu, const IRECT& anchor) = 0;
};

} // namespace kit
