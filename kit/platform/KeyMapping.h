#pragma once
// GDK key values to the editor's virtual keys: letters as their upper-case ASCII code, digits as
// themselves, and the few named keys the editor knows. Everything else maps to kVK_NONE.

#include "kit/graphics/IGraphicsStructs.h"

namespace kit {

int VirtualKeyFromGdk(unsigned int keyval);

} // namespace kit
