#pragma once
// Writes the editor window's client area as a PNG file (the screenshot option). UI thread.

#include <string>

namespace kit {
class IGraphics;
}

namespace orvelle {

// Renders the editor afresh at its current size, converts it to 8-bit RGBA with every alpha
// 255 and writes it to path. False when there is no editor or path, when encoding fails, or
// when the file cannot be written completely (a partly written file is removed); reason (when
// given) then says why, in the system's words where the system refused.
bool CaptureWindowPng(kit::IGraphics* graphics, const char* path, std::string* reason = nullptr);

// A screenshot run that wrote no picture says so in one line on standard error, with the path
// and the reason.
void ReportScreenshotFailure(const std::string& path, const std::string& reason);
// CaptureWindowPng for a screenshot run: a failure is reported as above.
bool WriteScreenshot(kit::IGraphics* graphics, const std::string& path);

} // namespace orvelle
