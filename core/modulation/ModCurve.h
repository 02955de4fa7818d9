#pragma once
// The nine response curves a slot applies to its source value.

namespace orvelle {

// Shapes source value f (-1..1) with curve (EModCurve; any other value returns f unchanged).
// slot (0..4) varies the Random Smooth curve per slot. Pure; safe on any thread.
float ApplyModCurve(float f, int curve, int slot);

} // namespace orvelle
