#include "editor/controls/FXPanel.h"
#include "editor/views/EditorLayoutContext.h"
#include "kit/graphics/IControl.h"

namespace orvelle {

void BuildFXView(EditorLayoutContext& ctx) {
  const EditorGeometry& geo = ctx.geometry;
  ctx.AttachToView(ctx.fx, new FXPanel(kit::IRECT(geo.contentLeft, geo.headerBottom, geo.contentRight, geo.viewBottom)),
                   true);
}

} // namespace orvelle
