#include "editor/EditorColors.h"
#include "editor/views/EditorLayoutContext.h"
#include "kit/graphics/controls/ITextControl.h"

namespace orvelle {

void BuildMainView(EditorLayoutContext& ctx) {
  const EditorGeometry& geo = ctx.geometry;
  const float titleTop = geo.headerBottom + 8.f;
  const float bodyTop = geo.headerBottom + 8.f + 22.f + 4.f;
  const float row1Height = (geo.viewBottom - 8.f - bodyTop) * 0.55f;
  const float row2Top = bodyTop + row1Height + 8.f;
  const float sideWidth = (geo.contentWidth - 20.f) * 0.32f;
  const float col1 = geo.contentLeft;
  const float col2 = col1 + sideWidth + 10.f;
  const float col2Right = col2 + (geo.contentWidth - 20.f) * 0.36f;
  const float col3 = col2Right + 10.f;

  const kit::IText columnTitle(16.f, kEditorColors.brightText, kFontRoboto);
  const kit::IText sectionLabel(11.f, kEditorColors.labelText, kFontMono, kit::EAlign::kNear, kit::EVAlign::kMiddle);
  auto text = [&](const kit::IRECT& r, const char* str, const kit::IText& style) {
    ctx.AttachToView(ctx.main, new kit::ITextControl(r, str, style), false);
  };
  text({col1, titleTop, col1 + sideWidth, titleTop + 22.f}, "EXCITER & INPUT", columnTitle);
  text({col2, titleTop, col2Right, titleTop + 22.f}, "RESONATOR CORE", columnTitle);
  text({col3, titleTop, col3 + sideWidth, titleTop + 22.f}, "GLOBAL & FX", columnTitle);
  text({col1 + 18.f, bodyTop - 8.f, col1 + 180.f, bodyTop + 6.f}, "INPUT & ENGINE", sectionLabel);
  text({col1 + 18.f, row2Top - 8.f, col1 + 220.f, row2Top + 6.f}, "PERFORMANCE & EXCITER", sectionLabel);
  text({col2 + 18.f, bodyTop - 8.f, col2 + 160.f, bodyTop + 6.f}, "SOUND CORE", sectionLabel);
  text({col2 + 18.f, row2Top - 8.f, col2 + 180.f, row2Top + 6.f}, "TIMBRE CONTROL", sectionLabel);
}

} // namespace orvelle
