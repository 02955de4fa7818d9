#pragma once
// The editor frame: the graphics factory and layout callbacks of the plug-in, the frame around
// the three views (fonts, resize handle, background, header, on-screen keyboard) and the view
// switch. UI thread only.
#include <functional>
#include <memory>
#include <vector>

#include "editor/EditorTypes.h"
#include "kit/graphics/IGraphics.h"

namespace kit {
class IControl;
}

namespace orvelle {

class OrvellePlugin;

// Control indices of one view, shared by the layout and the view-switch closure.
using ViewList = std::shared_ptr<std::vector<int>>;

// What the view tab bar's function holds: copying it shares the three lists.
struct ViewSwitchClosure {
  OrvellePlugin* plugin = nullptr;
  kit::IGraphics* graphics = nullptr;
  ViewList main;
  ViewList fx;
  ViewList mod;
};

// The graphics context of a newly opened editor: 900 × 640 at scale 1, 60 frames per second,
// with the plug-in as its delegate and the scale limits of the plug-in's size limits.
std::unique_ptr<kit::IGraphics> MakeEditorGraphics(OrvellePlugin& plugin);
// The layout callback: builds the editor on a fresh context, re-fits the background on a later
// call. A null context is ignored.
void LayoutFunc(OrvellePlugin& plugin, kit::IGraphics* graphics);
void BuildEditorLayout(OrvellePlugin& plugin, kit::IGraphics& graphics);
// Stores the two callbacks above in the plug-in's editor slots, and the editor halves of its
// RefreshEditorForParam and IdleUpdate hooks.
void InstallEditorCallbacks(OrvellePlugin& plugin);

// Shows the chosen view's controls and hides the other two views.
void OnViewTabSelected(const ViewSwitchClosure& closure, EViewTab tab);

// The gear button's functions: the about overlay is shown (it exists and is not hidden), and
// open it on its About page (nothing without an overlay).
bool AboutVisibleFunc(const OrvellePlugin& plugin);
void OpenAboutFunc(OrvellePlugin& plugin);

// A per-control function that sets the control's disabled state (for ForControlWithParam).
std::function<void(kit::IControl&)> SetDisabledFunc(bool disabled);

// Lights or clears the on-screen key of a note the computer keyboard sent.
void KeyboardHighlightFunc(kit::IGraphics& graphics, const kit::IMidiMsg& msg);

} // namespace orvelle
