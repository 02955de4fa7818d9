#pragma once
// A menu presenter that answers from a script instead of a screen, for headless use (tests,
// unattended runs). Each queued answer is a path of item indices from the root menu through its
// submenus to the chosen item; an empty path, or an exhausted script, dismisses the menu.
#include <deque>
#include <string>
#include <vector>

#include "kit/graphics/IPopupMenu.h"

namespace kit {

class ScriptedMenuPresenter : public IPopupMenuPresenter {
public:
  struct Shown {
    std::vector<std::string> itemTexts;  // of the root menu
    std::vector<bool> itemChecked;
    IRECT anchor;
  };

  void QueueChoice(std::vector<int> path) { mScript.push_back(std::move(path)); }
  void QueueDismiss() { mScript.emplace_back(); }

  IPopupMenu* Present(IPopupMenu& menu, const IRECT& anchor) override;

  const std::vector<Shown>& GetShown() const { return mShown; }

private:
  std::deque<std::vector<int>> mScript;
  std::vector<Shown> mShown;
};

} // namespace kit
