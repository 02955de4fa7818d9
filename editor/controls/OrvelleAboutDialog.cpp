/*
 * Runs the About dialog as an overlay control. Show and Close switch its hidden state. Draw paints
 * the card and also records the hit rectangles of the card, close button, tabs and links, so the
 * mouse handlers test the rectangles from the last Draw. The About page lists the info fields that
 * are present and makes the website and support lines clickable. The Open Source page draws the
 * credits line by line until the page is full.
 */
#include "editor/controls/OrvelleAboutDialog.h"

#include <cstdio>
#include <string>

#include "editor/EditorTypes.h"
#include "kit/graphics/IGraphics.h"

namespace orvelle {

namespace {

using kit::IColor;

constexpr IColor kShade{180, 0, 0, 0};
constexpr IColor kCardFill{255, 26, 26, 46};
constexpr IColor kCardFrame{255, 60, 60, 90};
constexpr IColor kTitleText{255, 240, 240, 255};
constexpr IColor kCloseFill{255, 70, 70, 100};
constexpr IColor kCloseText{255, 220, 220, 240};
constexpr IColor kTabLitFill{255, 42, 42, 66};
constexpr IColor kTabUnderline{255, 68, 102, 170};
constexpr IColor kTabText{255, 170, 187, 204};
constexpr IColor kVersionText{255, 204, 204, 238};
constexpr IColor kLinkText{255, 102, 170, 255};
constexpr IColor kCopyrightText{255, 154, 168, 188};

constexpr float kCardHalfWidth = 230.f;
constexpr float kCardHalfHeight = 190.f;
constexpr float kCardRadius = 10.f;
constexpr float kCardPadding = 18.f;
constexpr float kTabRowOffset = 36.f;
constexpr float kTabHeight = 28.f;
constexpr float kPageGap = 14.f;
constexpr float kSmallRadius = 4.f;
constexpr float kCreditsBottomMargin = 2.f;

// Present means a non-null pointer to a non-empty text.
bool Present(const char* text) { return text != nullptr && text[0] != '\0'; }

kit::IText LeftText(float size, const IColor& color) {
  return kit::IText(size, color, kFontRoboto, kit::EAlign::kNear, kit::EVAlign::kMiddle);
}

} // namespace

void OrvelleAboutDialog::Show(EPage page) {
  // Hide(false) makes the dialog visible; the page is then set and a redraw requested.
  Hide(false);
  mPage = page;
  SetDirty(false);
}

void OrvelleAboutDialog::Close() {
  Hide(true);
  // The close callback runs after the dialog is hidden.
  if (mOnClose) mOnClose();
}

void OrvelleAboutDialog::SwitchPage(EPage page) {
  mPage = page;
  SetDirty(false);
}

void OrvelleAboutDialog::OnMouseDown(float x, float y, const kit::IMouseMod&) {
  // A press outside the card, or on the close button, closes the dialog.
  if (!mCardRect.Contains(x, y) || mCloseRect.Contains(x, y)) {
    Close();
    return;
  }
  if (mAboutTabRect.Contains(x, y)) {
    SwitchPage(kPageAbout);
    return;
  }
  if (mOpenSourceTabRect.Contains(x, y)) {
    SwitchPage(kPageOpenSource);
    return;
  }
  // Links respond only on the About page and only when their text is present.
  if (mPage != kPageAbout) return;
  if (mWebsiteRect.Contains(x, y) && Present(mInfo.website)) {
    GetUI()->OpenURL(mInfo.website);
  } else if (mSupportRect.Contains(x, y) && Present(mInfo.support)) {
    // The support address opens with a mailto: prefix.
    GetUI()->OpenURL(std::string("mailto:") + mInfo.support);
  }
}

void OrvelleAboutDialog::OnMouseDblClick(float x, float y, const kit::IMouseMod& mod) {
  // A double-click on a link does nothing more; anywhere else it is handled as another press.
  const bool onLink = mPage == kPageAbout && (mWebsiteRect.Contains(x, y) || mSupportRect.Contains(x, y));
  if (!onLink) OnMouseDown(x, y, mod);
}

bool OrvelleAboutDialog::OnKeyDown(float, float, const kit::IKeyPress& key) {
  // Keys other than Escape return false and stay unhandled.
  if (key.VK != kit::kVK_ESCAPE) return false;
  Close();
  return true;
}

void OrvelleAboutDialog::Draw(kit::IGraphics& g) {
  const kit::IRECT& b = GetRECT();
  g.FillRect(kShade, b);

  // The card is 460 by 380 pixels, centred in the bounds.
  mCardRect = {b.MW() - kCardHalfWidth, b.MH() - kCardHalfHeight, b.MW() + kCardHalfWidth, b.MH() + kCardHalfHeight};
  g.FillRoundRect(kCardFill, mCardRect, kCardRadius);
  g.DrawRoundRect(kCardFrame, mCardRect, kCardRadius, 1.f);

  const float l = mCardRect.L + kCardPadding;
  const float r = mCardRect.R - kCardPadding;
  const float y = mCardRect.T + kCardPadding;

  // Without a name the title is just "About".
  const std::string title = mInfo.name ? std::string("About ") + mInfo.name : std::string("About");
  // The title stops 28 pixels short of the right, clearing the 22-pixel close button.
  g.DrawText(LeftText(16.f, kTitleText), title, kit::IRECT(l, y, r - 28.f, y + 24.f));

  mCloseRect = {r - 22.f, y, r, y + 22.f};
  g.FillRoundRect(kCloseFill, mCloseRect, kSmallRadius);
  g.DrawText(kit::IText(13.f, kCloseText, kFontRoboto), "x", mCloseRect);

  const float ty = y + kTabRowOffset;
  // The tab row has three columns, with tabs in the first and third and the middle one left empty.
  const float column = (r - l) / 3.f;
  DrawTabButton(g, kPageAbout, "About", l, ty, column, kTabHeight, mAboutTabRect);
  DrawTabButton(g, kPageOpenSource, "Open Source", l + 2.f * column, ty, column, kTabHeight, mOpenSourceTabRect);

  const kit::IRECT page(l, ty + kTabHeight + kPageGap, r, mCardRect.B - kCardPadding);
  if (mPage == kPageAbout) {
    DrawAboutPage(g, page);
  } else {
    DrawOpenSourcePage(g, page);
    // Clearing the link rectangles keeps none from the About page on record.
    mWebsiteRect = {};
    mSupportRect = {};
  }
}

void OrvelleAboutDialog::DrawTabButton(kit::IGraphics& g, EPage page, std::string_view label, float x, float y,
                                       float w, float h, kit::IRECT& hitRect) {
  hitRect = {x, y, x + w, y + h};
  const bool current = page == mPage;
  g.FillRoundRect(current ? kTabLitFill : kCardFill, hitRect, kSmallRadius);
  if (current) g.FillRect(kTabUnderline, kit::IRECT(x, y + h - 2.f, x + w, y + h));
  g.DrawText(kit::IText(12.f, current ? kTitleText : kTabText, kFontRoboto), label, hitRect);
}

void OrvelleAboutDialog::DrawAboutPage(kit::IGraphics& g, const kit::IRECT& page) {
  // The lambda does not advance y; each caller adds its own step, which can differ from the line's
  // height (the name is 28 pixels tall, the step 32).
  float y = page.T;
  // One left-aligned line across the page; returns its rectangle and moves the cursor on.
  auto line = [&](const std::string& text, float size, const IColor& color, float height) {
    const kit::IRECT rect(page.L, y, page.R, y + height);
    g.DrawText(LeftText(size, color), text, rect);
    return rect;
  };

  if (mInfo.name) {
    line(mInfo.name, 20.f, kTitleText, 28.f);
    y += 32.f;
  }
  if (mInfo.version) {
    // snprintf truncates a version line longer than the 127 characters the buffer holds.
    char version[128];
    if (Present(mInfo.build)) {
      std::snprintf(version, sizeof version, "Version %s (build %s)", mInfo.version, mInfo.build);
    } else {
      std::snprintf(version, sizeof version, "Version %s", mInfo.version);
    }
    line(version, 12.f, kVersionText, 22.f);
    y += 22.f;
  }
  if (Present(mInfo.tagline)) {
    line(mInfo.tagline, 12.f, kTabText, 22.f);
    y += 22.f;
  }
  y += 12.f;
  if (Present(mInfo.website)) {
    mWebsiteRect = line(mInfo.website, 12.f, kLinkText, 22.f);
    y += 22.f;
  }
  if (Present(mInfo.support)) {
    mSupportRect = line(mInfo.support, 12.f, kLinkText, 22.f);
    y += 22.f;
  }
  y += 12.f;
  if (mInfo.copyright) line(mInfo.copyright, 11.f, kCopyrightText, 22.f);
}

void OrvelleAboutDialog::DrawOpenSourcePage(kit::IGraphics& g, const kit::IRECT& page) {
  // Absent or empty credits fall back to kDefaultCredits.
  const std::string_view text = Present(mInfo.credits) ? mInfo.credits : kDefaultCredits;
  const kit::IText style = LeftText(11.f, kVersionText);
  const float lastBottom = page.B - kCreditsBottomMargin;
  float y = page.T;
  size_t start = 0;
  // The <= lets a text ending in a newline produce a final empty line, and lets an empty text
  // produce one empty line.
  while (start <= text.size()) {
    const size_t end = text.find('\n', start);
    const bool lastLine = end == std::string_view::npos;
    const std::string_view lineText = text.substr(start, lastLine ? std::string_view::npos : end - start);
    // Drawing stops at the first line that would pass 2 pixels above the page's bottom.
    if (y + kCreditsLineHeight > lastBottom) return;
    // An empty line still takes its height.
    if (!lineText.empty()) g.DrawText(style, lineText, kit::IRECT(page.L, y, page.R, y + kCreditsLineHeight));
    if (lastLine) return;
    y += kCreditsLineHeight;
    // The next line starts just past the newline.
    start = end + 1;
  }
}

} // namespace orvelle
