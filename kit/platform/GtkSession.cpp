/*
 * Records once, at start, whether GTK could open a display, and tunes GTK's input settings only
 * when it could.
 */
#include "kit/platform/GtkSession.h"

#include <gtk/gtk.h>

namespace kit {
namespace {
bool gHasDisplay = false;
} // namespace

bool InitDisplay(int& argc, char**& argv) {
  gHasDisplay = gtk_init_check(&argc, &argv);
  if (gHasDisplay) {
    // A null menu-bar accelerator leaves no key bound to opening the menu bar.
    g_object_set(gtk_settings_get_default(), "gtk-double-click-time", 500, "gtk-double-click-distance", 2,
                 "gtk-menu-bar-accel", nullptr, nullptr);
  }
  return gHasDisplay;
}

bool HasDisplay() { return gHasDisplay; }

} // namespace kit
