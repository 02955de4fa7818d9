#include "core/OrvellePlugin.h"
#include "editor/controls/ModPanel.h"
#include "editor/views/EditorLayoutContext.h"

namespace orvelle {

void BuildModView(EditorLayoutContext& ctx) {
  const EditorGeometry& geo = ctx.geometry;
  ctx.AttachToView(ctx.mod,
                   new ModPanel(kit::IRECT(geo.contentLeft, geo.headerBottom, geo.contentRight, geo.viewBottom)),
                   true);
  ctx.plugin.mModPanelControlIdx = ctx.graphics.NControls() - 1;
  ctx.plugin.mModPanelTop = geo.headerBottom;
}

} // namespace orvelle
