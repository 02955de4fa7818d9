/*
 * Three fixed buttons for voice counts. A press writes one of three evenly spaced normalised
 * values. Drawing lights the button whose index equals the rounded plain parameter value. Each
 * button is built up in layers: body, well, lamp, sheen, shade and glow.
 */
#include "editor/controls/VoiceSelector.h"

#include <algorithm>
#include <cmath>

#include "editor/EditorColors.h"
#include "editor/EditorTypes.h"
#include "kit/graphics/IGraphics.h"
#include "kit/plugin/IParam.h"

namespace orvelle {

namespace {
constexpr const char* kVoiceLabels[3] = {"1", "2", "4"};
constexpr float kMaxButtonSide = 44.f;
constexpr kit::IColor kLitLabelGlow{60, 232, 150, 30};
constexpr kit::IColor kSheen{255, 255, 255, 255};
constexpr kit::IColor kLowerShade{20, 0, 0, 0};
}

int VoiceSelector::CurrentIndex() const {
  const kit::IParam* param = GetParam();
  // This reads the plain value, not the normalised one that OnMouseDown writes.
  return param ? static_cast<int>(std::round(param->Value())) : 0;
}

void VoiceSelector::OnMouseDown(float x, float, const kit::IMouseMod&) {
  if (!GetParam()) return;
  const kit::IRECT& r = GetRECT();
  // The press's third of the width gives the index, clamped so presses at or past the edges stay
  // in 0..2.
  const int i = std::clamp(static_cast<int>(std::trunc((x - r.L) / (r.W() / 3.f))), 0, 2);
  // Index 0, 1 or 2 becomes normalised 0, 0.5 or 1.
  SetValue(0.5 * i);
  SetDirty(true);
}

void VoiceSelector::DrawButton(kit::IGraphics& g, const kit::IRECT& q, bool lit) {
  // q is the body, a is the well inset 2 inside it, and p is the lamp inset a further 4.5.
  const kit::IRECT a = q.GetPadded(-2.f);
  const kit::IRECT p = a.GetPadded(-4.5f);
  g.FillRoundRect(kEditorColors.voiceButton, q, 6.3f);
  g.DrawRoundRect(kEditorColors.voiceButtonFrame, q, 6.3f, 0.8f);
  // The lit glow is drawn first, slightly larger than the well, so the well covers all but its
  // rim.
  if (lit) g.FillRoundRect(kEditorColors.voiceGlow.WithOpacity(0.18f), a.GetPadded(1.8f), 5.5f);
  g.FillRoundRect(kEditorColors.voiceWell, a, 5.5f);
  g.FillRoundRect(lit ? kEditorColors.voiceLampLit : kEditorColors.voiceLampOff, p, 4.5f);
  kit::IColor sheen = kSheen;
  // The sheen on the lamp's upper half is brighter when lit, with alpha 30 against 10.
  sheen.A = lit ? 30 : 10;
  g.FillRoundRect(sheen, kit::IRECT(p.L + 1.f, p.T + 1.f, p.R - 1.f, p.MH()), 4.5f);
  // The shade covers the lamp's lower half and overlaps the sheen by 1.
  g.FillRoundRect(kLowerShade, kit::IRECT(p.L + 1.f, p.MH() - 1.f, p.R - 1.f, p.B - 1.f), 4.5f);
  if (lit) g.FillRoundRect(kEditorColors.voiceGlow.WithOpacity(0.3f), p.GetPadded(1.4f), 5.5f);
}

void VoiceSelector::Draw(kit::IGraphics& g) {
  const kit::IRECT& r = GetRECT();
  const int cur = CurrentIndex();
  const float w = r.W() / 3.f;
  // The button side is at most 44 and leaves 2 above and below; a height of 46 gives side 42.
  const float s = std::min(kMaxButtonSide, r.H() - 4.f);
  for (int i = 0; i < 3; ++i) {
    const float left = r.L + static_cast<float>(i) * w;
    // Each square is centred in its third and sits 2 below the top.
    const kit::IRECT q(left + 0.5f * (w - s), r.T + 2.f, left + 0.5f * (w + s), r.T + 2.f + s);
    const bool lit = i == cur;
    DrawButton(g, q, lit);
    if (lit) {
      // The glow-coloured label is drawn first, so the accent label lands on top of it.
      g.DrawText(kit::IText(19.f, kLitLabelGlow, kFontMono), kVoiceLabels[i], q);
      g.DrawText(kit::IText(19.f, kEditorColors.accent, kFontMono), kVoiceLabels[i], q);
    } else {
      g.DrawText(kit::IText(18.f, kEditorColors.dimText, kFontMono), kVoiceLabels[i], q);
    }
  }
}

} // namespace orvelle
