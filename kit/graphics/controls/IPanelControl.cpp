/*
 * Fills its rectangle with one colour on every draw.
 */
#include "kit/graphics/controls/IPanelControl.h"

#include "kit/graphics/IGraphics.h"

namespace kit {

void IPanelControl::Draw(IGraphics& g) { g.FillRect(mColor, GetRECT()); }

} // namespace kit
