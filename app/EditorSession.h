#pragma once
// Opening and closing the plug-in's editor: the graphics context from the plug-in's factory, the
// view attached to the plug-in, then the layout, and every parameter value sent to its controls.
// UI thread only; works with or without a window.

#include "kit/graphics/IGraphics.h"
#include "kit/plugin/IPlugAPP.h"

#include <memory>

namespace orvelle {

// Null when the plug-in has no graphics factory or it made nothing.
std::unique_ptr<kit::IGraphics> OpenEditor(kit::IPlugAPP& plugin);
// Detaches the view before the controls go.
void CloseEditor(kit::IPlugAPP& plugin, std::unique_ptr<kit::IGraphics>& graphics);

} // namespace orvelle
