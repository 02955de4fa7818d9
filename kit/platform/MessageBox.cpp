#include "kit/platform/MessageBox.h"

#include "kit/platform/GtkSession.h"

#include <gtk/gtk.h>

#include <iostream>

namespace kit {

void ShowMessageBox(GtkWindow* owner, const std::string& text, const std::string& title, EMessageKind kind) {
  if (!HasDisplay()) {
    std::cerr << title << ": " << text << "\n";
    return;
  }
  GtkWidget* dialog = gtk_message_dialog_new(owner, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                             kind == EMessageKind::kError ? GTK_MESSAGE_ERROR : GTK_MESSAGE_INFO,
                                             GTK_BUTTONS_OK, "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

} // namespace kit
