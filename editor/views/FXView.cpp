/*
 * Lays out the FX view. Every control goes hidden into the fx list, because this view is not shown
 * at start. A background panel spans the content area. In its upper half sit seven delay knobs
 * with value displays and four toggles. In its lower half sit a reverb mode switch, seven reverb
 * knobs with displays and a freeze toggle. The layout is built from fixed tables in the order they
 * are listed.
 */
#include "core/OrvellePlugin.h"
#include "editor/EditorColors.h"
#include "editor/EditorRefresh.h"
#include "editor/controls/FXPanel.h"
#include "editor/controls/MiniKnob.h"
#include "editor/controls/OLEDDisplay.h"
#include "editor/controls/PillToggle.h"
#include "editor/controls/SegmentedSwitch.h"
#include "editor/views/EditorLayoutContext.h"

namespace orvelle {

namespace {

constexpr float kKnobWidth = 90.f;
constexpr int kKnobsPerRow = 7;
constexpr float kToggleWidth = 80.f;
constexpr float kToggleStep = 92.f;
constexpr float kModeSwitchWidth = 220.f;
constexpr float kDisplayFontSize = 11.f;

// One knob column: the parameter, the knob label, and the unit suffix for its value display
// (nullptr for none).
struct RowKnob {
  int param;
  const char* label;
  const char* unit;
};

constexpr RowKnob kDelayRow[kKnobsPerRow] = {
    {kDelayTimeL, "TIME L", nullptr}, {kDelayTimeR, "TIME R", nullptr},     {kDelayFeedback, "FEEDBACK", "%"},
    {kDelayTone, "TONE", nullptr},    {kDelaySaturation, "SATURATE", "%"}, {kDelayMode, "MODE", nullptr},
    {kDelayMix, "MIX", "%"},
};

// The Size, Damping and Width labels are replaced for the reverb mode once the layout ends.
constexpr RowKnob kReverbRow[kKnobsPerRow] = {
    {kReverbSize, "SIZE", nullptr}, {kReverbDamping, "DAMPING", nullptr}, {kReverbPreDelay, "PRE-DLY", " ms"},
    {kReverbTone, "TONE", nullptr}, {kReverbWidth, "WIDTH", nullptr},     {kReverbShimmer, "SHIMMER", nullptr},
    {kReverbMix, "MIX", "%"},
};

struct RowToggle {
  int param;
  const char* left;
  const char* right;
};

// Toggle parameters with their off-side and on-side labels, placed left to right.
constexpr RowToggle kDelayToggles[] = {
    {kDelayLinkLR, "Free", "Link"}, {kDelaySync, "Free", "Sync"}, {kDelayLoop, "Off", "Loop"}, {kDelayModMode, "Tape", "Fade"},
};

} // namespace

void BuildFXView(EditorLayoutContext& ctx) {
  const EditorGeometry& geo = ctx.geometry;
  auto attach = [&](kit::IControl* control) { ctx.AttachToView(ctx.fx, control, true); };
  // Seven knobs of width 90 with eight equal gaps fill the content width.
  const float gap = (geo.contentWidth - kKnobsPerRow * kKnobWidth) / 8.f;
  // This is the left edge of knob column k; column 0 starts one gap in from the content's left.
  auto column = [&](int k) { return geo.contentLeft + gap + static_cast<float>(k) * (kKnobWidth + gap); };
  // middle splits the view vertically; the delay rows lie above it and the reverb rows below.
  const float middle = (geo.viewBottom - geo.headerBottom) * 0.5f + geo.headerBottom;
  // Each knob over its value display, the knob's top at knobTop.
  auto knobRow = [&](const RowKnob (&row)[kKnobsPerRow], float knobTop, const kit::IColor& color) {
    for (int k = 0; k < kKnobsPerRow; ++k) {
      const float x = column(k);
      const RowKnob& knob = row[k];
      // The knob is 100 high. Its display sits 2 below it, is inset 10 on each side and is 20
      // high.
      attach(new MiniKnob(kit::IRECT(x, knobTop, x + kKnobWidth, knobTop + 100.f), knob.param, color, knob.label, true,
                          false));
      attach(new OLEDDisplay(kit::IRECT(x + 10.f, knobTop + 102.f, x + 80.f, knobTop + 122.f), nullptr, kDisplayFontSize,
                             knob.param, knob.unit));
    }
  };

  // The panel is attached before the rows, so its index comes first in the fx list.
  attach(new FXPanel(kit::IRECT(geo.contentLeft, geo.headerBottom, geo.contentRight, geo.viewBottom)));

  // The delay row starts 36 below the header and ends 122 below the knob top.
  knobRow(kDelayRow, geo.headerBottom + 36.f, kEditorColors.mutedAccent);
  float x = column(0);
  // The toggles share column 0's left edge and step 92 apart. The four of them span 3 × 92 + 80 =
  // 356.
  for (const RowToggle& toggle : kDelayToggles) {
    attach(new PillToggle(kit::IRECT(x, geo.headerBottom + 164.f, x + kToggleWidth, geo.headerBottom + 192.f),
                          toggle.param, toggle.left, toggle.right));
    x += kToggleStep;
  }
  // This runs only once every delay knob and toggle above has been attached.
  ApplyDelayLinkState(ctx.plugin, ctx.graphics);

  // The mode switch is centred in the content width.
  const float switchLeft = (geo.contentWidth - kModeSwitchWidth) * 0.5f + geo.contentLeft;
  attach(new SegmentedSwitch(kit::IRECT(switchLeft, middle + 18.f, switchLeft + kModeSwitchWidth, middle + 46.f),
                             kReverbMode, {"Misty", "Cloudy", "Stormy"}));
  // The reverb knobs start 10 below the switch's bottom. Their displays end at middle + 178, above
  // the freeze toggle at + 184.
  knobRow(kReverbRow, middle + 56.f, kEditorColors.accent);
  attach(new PillToggle(kit::IRECT(column(0), middle + 184.f, column(0) + kToggleWidth, middle + 212.f), kReverbFreeze,
                        "Off", "Freeze"));
}

} // namespace orvelle
