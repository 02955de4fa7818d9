/*
 * Shows OK message boxes, either blocking or not. Both paths build the dialog through
 * NewMessageBox, which prints "title: text" on standard error instead when no display was opened.
 */
#include "kit/platform/MessageBox.h"

#include "kit/platform/GtkSession.h"

#include <gtk/gtk.h>

#include <iostream>

namespace kit {
namespace {

// Null without a display: the message has gone to standard error.
GtkWidget* NewMessageBox(GtkWindow* owner, const std::string& text, const std::string& title, EMessageKind kind) {
  if (!HasDisplay()) {
    std::cerr << title << ": " << text << "\n";
    return nullptr;
  }
  // Passing the text as the argument to "%s" keeps any percent signs in it from being read as
  // format directives.
  GtkWidget* dialog = gtk_message_dialog_new(owner, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                             kind == EMessageKind::kError ? GTK_MESSAGE_ERROR : GTK_MESSAGE_INFO,
                                             GTK_BUTTONS_OK, "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
  return dialog;
}

} // namespace

void ShowMessageBox(GtkWindow* owner, const std::string& text, const std::string& title, EMessageKind kind) {
  GtkWidget* dialog = NewMessageBox(owner, text, title, kind);
  if (dialog == nullptr)
    return;
  // gtk_dialog_run spins a nested main loop until any response comes, such as OK, closing the box
  // or a Cancel from EndOpenModals.
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

void PostMessageBox(GtkWindow* owner, const std::string& text, const std::string& title, EMessageKind kind) {
  GtkWidget* dialog = NewMessageBox(owner, text, title, kind);
  if (dialog == nullptr)
    return;
  // The dialog destroys itself on its first response, so nothing here keeps hold of it afterwards.
  g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_widget_show(dialog);
}

} // namespace kit
