#pragma once
// Writes the editor window's client area as a PNG file (the screenshot option). UI thread.

namespace kit {
class IGraphics;
}

namespace orvelle {

// Renders the editor afresh at its current size, converts it to 8-bit RGBA with every alpha
// 255 and writes it to path. False when there is no editor or path, when encoding fails, or
// when the file cannot be written completely (a partly written file is removed).
bool CaptureWindowPng(kit::IGraphics* graphics, const char* path);

} // namespace orvelle
