/*
 * Walks the toplevel windows and ends the visible modal ones: dialogs get a Cancel response and
 * pop-up menus are cancelled.
 */
#include "kit/platform/OpenModals.h"

#include <gtk/gtk.h>

namespace kit {

void EndOpenModals() {
  GList* windows = gtk_window_list_toplevels();
  // A response may destroy a window before the list is done with.
  for (GList* item = windows; item != nullptr; item = item->next)
    g_object_ref(item->data);
  for (GList* item = windows; item != nullptr; item = item->next) {
    GtkWidget* window = GTK_WIDGET(item->data);
    // Hidden windows are left alone.
    if (!gtk_widget_get_visible(window))
      continue;
    if (GTK_IS_DIALOG(window)) {
      gtk_dialog_response(GTK_DIALOG(window), GTK_RESPONSE_CANCEL);
    } else if (GtkWidget* child = gtk_bin_get_child(GTK_BIN(window)); child != nullptr && GTK_IS_MENU(child)) {
      gtk_menu_shell_cancel(GTK_MENU_SHELL(child));
    }
  }
  // Drops the references taken above and frees the list.
  g_list_free_full(windows, g_object_unref);
}

} // namespace kit
