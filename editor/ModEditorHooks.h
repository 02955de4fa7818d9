#pragma once
// The MOD view's part of the editor hooks: what follows a parameter change, and what the idle
// timer refreshes. UI thread, while an editor is open.

namespace orvelle {

class OrvellePlugin;

// A slot's Source changed: the cards resize. Other parameters change nothing here.
void RefreshModViewForParam(OrvellePlugin& plugin, int paramIdx);

} // namespace orvelle
