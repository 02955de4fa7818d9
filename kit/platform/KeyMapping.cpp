/*
 * Translates GDK key values into the editor's virtual key codes: range checks first, then a switch
 * for the named keys.
 */
#include "kit/platform/KeyMapping.h"

#include <gdk/gdkkeysyms.h>

namespace kit {

int VirtualKeyFromGdk(unsigned int keyval) {
  // Lower-case letters shift onto the upper-case range: GDK_KEY_c gives 'A' + 2, which is 'C'.
  if (keyval >= GDK_KEY_a && keyval <= GDK_KEY_z)
    return static_cast<int>('A' + (keyval - GDK_KEY_a));
  // GDK's upper-case letters and digits already equal their ASCII codes, so they pass through
  // unchanged.
  if (keyval >= GDK_KEY_A && keyval <= GDK_KEY_Z)
    return static_cast<int>(keyval);
  if (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9)
    return static_cast<int>(keyval);
  switch (keyval) {
  case GDK_KEY_BackSpace: return kVK_BACK;
  case GDK_KEY_Tab: return kVK_TAB;
  // Both the main and the keypad Enter give kVK_RETURN.
  case GDK_KEY_Return:
  case GDK_KEY_KP_Enter: return kVK_RETURN;
  case GDK_KEY_Escape: return kVK_ESCAPE;
  case GDK_KEY_space: return kVK_SPACE;
  case GDK_KEY_Left: return kVK_LEFT;
  case GDK_KEY_Up: return kVK_UP;
  case GDK_KEY_Right: return kVK_RIGHT;
  case GDK_KEY_Down: return kVK_DOWN;
  case GDK_KEY_Delete: return kVK_DELETE;
  default: return kVK_NONE;
  }
}

} // namespace kit
