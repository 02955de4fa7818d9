#include "app/WindowPlacement.h"

#include <algorithm>

namespace orvelle {

WindowRect PlaceOnWorkArea(const WindowRect& work, int width, int height) {
  WindowRect r;
  r.width = std::min(width, work.width);
  r.height = std::min(height, work.height);
  // Integer division truncating toward zero: an oversized window sits at the top-left corner.
  r.x = work.x + (work.width - r.width) / 2;
  r.y = work.y + (work.height - r.height) / 2;
  return r;
}

} // namespace orvelle
