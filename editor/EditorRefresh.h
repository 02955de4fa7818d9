#pragma once
// The editor's half of the plug-in's RefreshEditorForParam and IdleUpdate: controls whose look
// depends on another parameter follow it, and the knobs show the live modulation. The frame
// installs both as the plug-in's editor hooks; they run on the UI thread while an editor is open.
#include <string_view>

namespace kit {
class IGraphics;
}

namespace orvelle {

class OrvellePlugin;

// The MODEL display's text: the model's name, "Unknown" outside the model table.
std::string_view ModelDisplayName(int modelIndex);

// Brings the controls that depend on parameter paramIdx up to date with its current value:
// Model renames the MODEL display and redraws the chord box (its activity follows the model);
// Exciter Mode relabels the two exciter knobs.
void RefreshControlsForParam(OrvellePlugin& plugin, kit::IGraphics& graphics, int paramIdx);

// Hands each modulated parameter's live sum to its knobs, in the knobs' normalised units
// (Frequency's octaves over the parameter's span); a knob redraws only when its offset moved by
// at least kModOffsetRedrawStep.
void UpdateKnobModulation(OrvellePlugin& plugin, kit::IGraphics& graphics);
inline constexpr float kModOffsetRedrawStep = 0.0001f;

} // namespace orvelle
