#pragma once
// The editor's half of the plug-in's RefreshEditorForParam and IdleUpdate: controls whose look
// depends on another parameter follow it, and the knobs show the live modulation. The frame
// installs both as the plug-in's editor hooks; they run on the UI thread while an editor is open.
#include <functional>
#include <string_view>

namespace kit {
class IControl;
class IGraphics;
}

namespace orvelle {

class OrvellePlugin;

// The MODEL display's text: the model's name, "Unknown" outside the model table.
std::string_view ModelDisplayName(int modelIndex);

// Brings the controls that depend on parameter paramIdx up to date with its current value:
// Model renames the MODEL display and redraws the chord box (its activity follows the model);
// Exciter Mode relabels the two exciter knobs; Reverb Mode and Delay Link L/R as below; a slot's
// Source re-lays the modulation cards.
void RefreshControlsForParam(OrvellePlugin& plugin, kit::IGraphics& graphics, int paramIdx);

// Disables the TIME R knob and display while Delay Link L/R is on, enables them otherwise.
void ApplyDelayLinkState(OrvellePlugin& plugin, kit::IGraphics& graphics);

// Labels the reverb knobs for reverb mode (-1: the current Reverb Mode; beyond the modes: the
// last) and leaves Shimmer and Freeze usable only where the mode has them.
void ApplyReverbModeLabels(OrvellePlugin& plugin, kit::IGraphics& graphics, int mode);

// A per-control function that relabels a MiniKnob (for ForControlWithParam); other controls,
// such as the value displays of the same parameter, are left alone.
std::function<void(kit::IControl&)> RelabelKnobFunc(std::string_view label);

// Hands each modulated parameter's live sum to its knobs, in the knobs' normalised units
// (Frequency's octaves over the parameter's span); a knob redraws only when its offset moved by
// at least kModOffsetRedrawStep.
void UpdateKnobModulation(OrvellePlugin& plugin, kit::IGraphics& graphics);
inline constexpr float kModOffsetRedrawStep = 0.0001f;

} // namespace orvelle
