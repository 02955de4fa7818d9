#pragma once
// What the view sections of the layout share while they attach their controls.
#include "editor/EditorFrame.h"
#include "kit/graphics/IControl.h"

namespace orvelle {

struct EditorLayoutContext {
  OrvellePlugin& plugin;
  kit::IGraphics& graphics;
  EditorGeometry geometry;
  ViewList main;
  ViewList fx;
  ViewList mod;

  // Attaches control, appends its index to list and, for a view not shown at start, hides it.
  kit::IControl* AttachToView(const ViewList& list, kit::IControl* control, bool hidden, int tag = -1) {
    graphics.AttachControl(control, tag);
    list->push_back(graphics.NControls() - 1);
    if (hidden) control->Hide(true);
    return control;
  }
};

// The view sections, in the order the layout runs them.
void BuildFXView(EditorLayoutContext& ctx);
void BuildModView(EditorLayoutContext& ctx);
void BuildMainView(EditorLayoutContext& ctx);

} // namespace orvelle
