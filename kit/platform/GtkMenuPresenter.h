#pragma once
// Shows the editor's pop-up menus as GtkMenus at the pointer: modal, in a nested main loop, so
// the choice is known when Present returns while timers and drawing keep running. UI thread.

#include "kit/graphics/IPopupMenu.h"

#include <gtk/gtk.h>

namespace kit {

class GtkMenuPresenter final : public IPopupMenuPresenter {
public:
  // Menus open over this widget (the editor's drawing area).
  explicit GtkMenuPresenter(GtkWidget* anchorWidget) : mAnchor(anchorWidget) {}

  IPopupMenu* Present(IPopupMenu& menu, const IRECT& anchor) override;

private:
  GtkWidget* mAnchor;
};

} // namespace kit
