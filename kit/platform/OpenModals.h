#pragma once
// Ends the modal dialogs and pop-up menus that are open, each of which runs a nested main loop:
// dialogs get a Cancel response, menus are cancelled. Their loops return once the caller's
// handler has returned. UI thread only.

namespace kit {

void EndOpenModals();

} // namespace kit
