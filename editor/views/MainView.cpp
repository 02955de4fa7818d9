/*
 * Lays out the main view as three columns over two rows, all visible at start and appended to the
 * main list. The column titles come first. Then come the section titles placed on the panel edges,
 * and then each column's controls, top row before bottom row. Every size is derived from the
 * editor geometry, so the layout scales with the content area.
 */
#include <algorithm>
#include <string>
#include <string_view>

#include "core/OrvellePlugin.h"
#include "editor/EditorColors.h"
#include "editor/EditorRefresh.h"
#include "editor/controls/ChordDropdown.h"
#include "editor/controls/ExciterModeDropdown.h"
#include "editor/controls/MacroKnob.h"
#include "editor/controls/MiniKnob.h"
#include "editor/controls/OLEDDisplay.h"
#include "editor/controls/PanelSegments.h"
#include "editor/controls/SectionTitle.h"
#include "editor/controls/VoiceSelector.h"
#include "editor/views/EditorLayoutContext.h"
#include "kit/graphics/controls/ITextControl.h"

namespace orvelle {

namespace {

constexpr float kHalfDisplayShare = 0.15f;  // the value display under a large knob is inset by this × half width

// tag keeps -1 where the knob needs no tag.
struct KnobSpec {
  int param;
  const char* label;
  int tag = -1;
};

// Three labelled knobs with value pills side by side over [left, right], the last ending at right.
template <typename Knob>
void AttachKnobRow(EditorLayoutContext& ctx, float left, float right, float top, float bottom, const kit::IColor& color,
                   const KnobSpec (&knobs)[3]) {
  // Three knobs share the span with two 4-wide gaps. Span 0..200 gives width 64 at x 0, 68 and
  // 136.
  const float width = (right - left - 8.f) / 3.f;
  for (int k = 0; k < 3; ++k) {
    const float x = left + static_cast<float>(k) * (width + 4.f);
    const KnobSpec& spec = knobs[k];
    // The last knob is stretched to end exactly at right, so rounding cannot leave it short.
    ctx.AttachToView(ctx.main,
                     new Knob(kit::IRECT(x, top, k == 2 ? right : x + width, bottom), spec.param, color, spec.label,
                              true, true),
                     false, spec.tag);
  }
}

} // namespace

void BuildMainView(EditorLayoutContext& ctx) {
  const EditorGeometry& geo = ctx.geometry;
  const float titleTop = geo.headerBottom + 8.f;
  // The body starts below the 22-high column titles, with 8 above them and 4 below.
  const float bodyTop = geo.headerBottom + 8.f + 22.f + 4.f;
  // The top row gets 55% of the body height left above an 8 margin. With header bottom 60 and view
  // bottom 600, bodyTop is 94, row1Height is 273.9 and row2Top is 375.9.
  const float row1Height = (geo.viewBottom - 8.f - bodyTop) * 0.55f;
  const float row2Top = bodyTop + row1Height + 8.f;
  const float row2Height = geo.viewBottom - 8.f - row2Top;
  const float row2Bottom = row2Top + row2Height;
  // The side columns take 32% each and the centre takes 36% of the width after two 10-wide gaps.
  // Width 1000 gives 313.6, 352.8 and 313.6.
  const float sideWidth = (geo.contentWidth - 20.f) * 0.32f;
  const float col1 = geo.contentLeft;
  const float col2 = col1 + sideWidth + 10.f;
  const float col2Right = col2 + (geo.contentWidth - 20.f) * 0.36f;
  const float col3 = col2Right + 10.f;
  const float col3Right = col3 + sideWidth;

  const kit::IText columnTitle(16.f, kEditorColors.brightText, kFontRoboto);
  const kit::IText sectionLabel = SectionTitleText();
  const kit::IText caption(11.f, kEditorColors.labelText, kFontMono);
  const kit::IText knobHeading(12.f, kEditorColors.labelText, kFontMono);
  // Everything on this view is attached visible, since the view is shown at start.
  auto attach = [&](kit::IControl* control, int tag = -1) { ctx.AttachToView(ctx.main, control, false, tag); };
  auto text = [&](const kit::IRECT& r, std::string_view str, const kit::IText& style) {
    attach(new kit::ITextControl(r, std::string(str), style));
  };
  // A heading, a large knob of side `size` centred in the half [left, right], and its value display.
  auto headedKnob = [&](float left, float right, float half, float size, const char* heading, int param,
                        const kit::IColor& color, const char* unit) {
    text({left, bodyTop + 14.f, right, bodyTop + 28.f}, heading, knobHeading);
    // The knob is centred horizontally in its half and starts 32 below bodyTop, under its heading.
    const float x = left + (half - size) / 2.f;
    const float knobBottom = bodyTop + 32.f + size;
    attach(new MacroKnob(kit::IRECT(x, bodyTop + 32.f, x + size, knobBottom), param, color));
    // The display is inset by 15% of the half on each side; a half of 150 gives 22.5.
    const float e = kHalfDisplayShare * half;
    attach(new OLEDDisplay(kit::IRECT(left + e, knobBottom + 4.f, right - e, knobBottom + 24.f), nullptr, 12.f, param,
                           unit));
  };

  text({col1, titleTop, col1 + sideWidth, titleTop + 22.f}, "EXCITER & INPUT", columnTitle);
  text({col2, titleTop, col2Right, titleTop + 22.f}, "RESONATOR CORE", columnTitle);
  text({col3, titleTop, col3Right, titleTop + 22.f}, "GLOBAL & FX", columnTitle);
  // The section titles sit on the top edges of the panels behind the columns, which leave a gap
  // in their frames for them.
  const auto& titles = PanelSegments::kMainTitles;
  const float inset = PanelSegments::kMainTitleInset;
  // Each section title box runs from 8 above its panel's top edge to 6 below it, so it straddles
  // the frame line.
  text({col1 + inset, bodyTop - 8.f, col1 + 180.f, bodyTop + 6.f}, titles[0], sectionLabel);
  text({col1 + inset, row2Top - 8.f, col1 + 220.f, row2Top + 6.f}, titles[1], sectionLabel);
  text({col2 + inset, bodyTop - 8.f, col2 + 160.f, bodyTop + 6.f}, titles[2], sectionLabel);
  text({col2 + inset, row2Top - 8.f, col2 + 180.f, row2Top + 6.f}, titles[3], sectionLabel);

  // Column 1: model, voices and chord, exciter.
  const float a = col1 + 12.f;
  // Column 1's controls are inset 12 from both edges of the side column.
  const float b = col1 + sideWidth - 12.f;
  // Voices take 52% of the inner width, and the chord takes the rest after a 4 gap.
  const float v = (b - a) * 0.52f;
  auto* model = new OLEDDisplay(kit::IRECT(a, bodyTop + 18.f, b, bodyTop + 60.f), "MODEL:", 14.f, kModel);
  // The display starts out showing the model index the plugin holds at build time.
  model->SetDisplayText(ModelDisplayName(ctx.plugin.mModelIndex.load()));
  attach(model, kTagModelDisplay);
  text({a, bodyTop + 68.f, a + v, bodyTop + 80.f}, "VOICES", caption);
  text({a + v + 4.f, bodyTop + 68.f, b, bodyTop + 80.f}, "CHORD", caption);
  attach(new VoiceSelector(kit::IRECT(a, bodyTop + 84.f, a + v, bodyTop + 130.f), kPolyphony));
  attach(new ChordDropdown(kit::IRECT(a + v + 4.f, bodyTop + 92.f, b, bodyTop + 128.f), kChord), kTagChordDropdown);
  attach(new ExciterModeDropdown(kit::IRECT(a, row2Top + 12.f, b, row2Top + 40.f), kExciterMode),
         kTagExciterModeDropdown);
  // The exciter knobs fill the bottom row under the exciter dropdown and stop 14 above its bottom.
  AttachKnobRow<MiniKnob>(ctx, a, b, row2Top + 44.f, row2Bottom - 14.f, kEditorColors.accent,
                               {{kFM, "FM"},
                                {kImpactHardness, "Hardness", kTagHardnessKnob},
                                {kFriction, "Friction", kTagFrictionKnob}});

  // Column 2: frequency and structure over brightness, damping and position.
  const float c = col2 + 12.f;
  const float d = col2Right - 12.f;
  const float h = (d - c) / 2.f;
  // The large knobs are limited by both the top row's height and the half width. Row height 273.9
  // and half 164.4 give min(193.9, 148.4) = 148.4.
  const float s = std::min(row1Height - 80.f, h - 16.f);
  headedKnob(c, c + h, h, s, "FREQUENCY", kFrequency, kEditorColors.accent, nullptr);
  headedKnob(c + h, d, h, s, "STRUCTURE", kStructure, kEditorColors.accent, nullptr);
  // The centre column's bottom row uses the larger knob type, while the side columns use MiniKnob.
  AttachKnobRow<MacroKnob>(ctx, c, d, row2Top + 14.f, row2Bottom - 8.f, kEditorColors.accent,
                                {{kBrightness, "BRIGHTNESS"}, {kDamping, "DAMPING"}, {kPosition, "POSITION"}});

  // Column 3: the two mixes over structure envelope, level and stereo width.
  const float c3 = col3 + 12.f;
  const float d3 = col3Right - 12.f;
  const float h3 = (d3 - c3) / 2.f;
  // Column 3 sizes its knobs by its own half width. The side column is narrower than the centre,
  // so these knobs can come out smaller.
  const float s3 = std::min(row1Height - 80.f, h3 - 16.f);
  headedKnob(c3, c3 + h3, h3, s3, "DELAY MIX", kDelayMix, kEditorColors.mutedAccent, "%");
  headedKnob(c3 + h3, d3, h3, s3, "REVERB MIX", kReverbMix, kEditorColors.mutedAccent, "%");
  AttachKnobRow<MiniKnob>(ctx, c3, d3, row2Top + 14.f, row2Bottom - 8.f, kEditorColors.accent,
                               {{kStructureEnvelope, "Structure Env"}, {kLevel, "Level"}, {kStereoWidth, "Stereo Width"}});
}

} // namespace orvelle
