#include "kit/platform/GtkMenuPresenter.h"

#include <cmath>

namespace kit {
namespace {

struct MenuRun {
  GMainLoop* loop = nullptr;
  IPopupMenu* chosenMenu = nullptr;
  int chosenIndex = -1;
};

struct ItemChoice {
  MenuRun* run;
  IPopupMenu* menu;
  int index;
};

void OnActivate(GtkMenuItem*, gpointer data) {
  auto* c = static_cast<ItemChoice*>(data);
  c->run->chosenMenu = c->menu;
  c->run->chosenIndex = c->index;
}

// "deactivate" comes before the chosen item's "activate"; both run before the loop returns.
void OnDeactivate(GtkMenuShell*, gpointer data) { g_main_loop_quit(static_cast<MenuRun*>(data)->loop); }

void OnHide(GtkWidget*, gpointer data) { g_main_loop_quit(static_cast<MenuRun*>(data)->loop); }

void FreeChoice(gpointer data, GClosure*) { delete static_cast<ItemChoice*>(data); }

GtkWidget* BuildMenu(IPopupMenu& menu, MenuRun& run) {
  GtkWidget* gtkMenu = gtk_menu_new();
  for (int i = 0; i < menu.NItems(); ++i) {
    IPopupMenu::Item* item = menu.GetItem(i);
    GtkWidget* entry = nullptr;
    if (item->GetSubmenu() != nullptr) {
      // An entry that opens a submenu is never a choice itself.
      entry = gtk_menu_item_new_with_label(item->GetText().c_str());
      gtk_menu_item_set_submenu(GTK_MENU_ITEM(entry), BuildMenu(*item->GetSubmenu(), run));
    } else {
      entry = gtk_check_menu_item_new_with_label(item->GetText().c_str());
      gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(entry), item->GetChecked());
      g_signal_connect_data(entry, "activate", G_CALLBACK(OnActivate), new ItemChoice{&run, &menu, i},
                            FreeChoice, static_cast<GConnectFlags>(0));
    }
    gtk_widget_set_sensitive(entry, item->GetEnabled());
    gtk_menu_shell_append(GTK_MENU_SHELL(gtkMenu), entry);
  }
  gtk_widget_show_all(gtkMenu);
  return gtkMenu;
}

} // namespace

IPopupMenu* GtkMenuPresenter::Present(IPopupMenu& menu, const IRECT& anchor) {
  GdkWindow* window = mAnchor != nullptr ? gtk_widget_get_window(mAnchor) : nullptr;
  if (window == nullptr || menu.NItems() == 0)
    return nullptr;
  MenuRun run;
  run.loop = g_main_loop_new(nullptr, FALSE);
  GtkWidget* gtkMenu = BuildMenu(menu, run);
  gtk_menu_attach_to_widget(GTK_MENU(gtkMenu), mAnchor, nullptr);
  g_signal_connect(gtkMenu, "deactivate", G_CALLBACK(OnDeactivate), &run);
  // However the menu goes away (a lost grab, say), the nested loop must end with it.
  g_signal_connect(gtkMenu, "hide", G_CALLBACK(OnHide), &run);
  const GdkRectangle rect{static_cast<int>(std::floor(anchor.L)), static_cast<int>(std::floor(anchor.T)),
                          std::max(1, static_cast<int>(std::ceil(anchor.W()))),
                          std::max(1, static_cast<int>(std::ceil(anchor.H())))};
  gtk_menu_popup_at_rect(GTK_MENU(gtkMenu), window, &rect, GDK_GRAVITY_SOUTH_WEST, GDK_GRAVITY_NORTH_WEST, nullptr);
  // A failed pointer grab leaves the menu hidden and would never end the loop.
  if (gtk_widget_get_visible(gtkMenu))
    g_main_loop_run(run.loop);
  g_main_loop_unref(run.loop);
  gtk_widget_destroy(gtkMenu);
  if (run.chosenMenu == nullptr)
    return nullptr;
  run.chosenMenu->SetChosenItemIdx(run.chosenIndex);
  return run.chosenMenu;
}

} // namespace kit
