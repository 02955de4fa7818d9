#pragma once
// The about overlay: darkens the whole editor and shows a card with a title, a close box, the
// About and Open Source pages and their tabs. While shown it takes every click; a click outside
// the card, on the close box, or Escape hides it. UI thread only.
#include <functional>
#include <string_view>

#include "editor/ProductInfo.h"
#include "kit/graphics/IControl.h"

namespace orvelle {

class OrvelleAboutDialog : public kit::IControl {
public:
  enum EPage : int { kPageAbout = 0, kPageOpenSource = 1 };

  // The product texts are not copied: they must outlive the control (they are constants).
  OrvelleAboutDialog(const kit::IRECT& bounds, const ProductInfo& info, std::function<void()> onClose)
      : IControl(bounds), mInfo(info), mOnClose(std::move(onClose)) {}

  // Makes the overlay visible on page.
  void Show(EPage page);
  // Hides it, then runs the on-close function.
  void Close();
  EPage GetPage() const { return mPage; }

  void Draw(kit::IGraphics& g) override;
  void OnMouseDown(float x, float y, const kit::IMouseMod& mod) override;
  // A press like the first, except on a link: one double click opens its page once.
  void OnMouseDblClick(float x, float y, const kit::IMouseMod& mod) override;
  bool OnKeyDown(float x, float y, const kit::IKeyPress& key) override;

  // Hit areas as last drawn; all zero (containing nothing) before the first drawing.
  const kit::IRECT& CardRect() const { return mCardRect; }
  const kit::IRECT& CloseRect() const { return mCloseRect; }
  const kit::IRECT& TabRect(EPage page) const { return page == kPageAbout ? mAboutTabRect : mOpenSourceTabRect; }
  const kit::IRECT& WebsiteRect() const { return mWebsiteRect; }
  const kit::IRECT& SupportRect() const { return mSupportRect; }

  static constexpr float kCreditsLineHeight = 16.f;

private:
  void DrawTabButton(kit::IGraphics& g, EPage page, std::string_view label, float x, float y, float w, float h,
                     kit::IRECT& hitRect);
  void DrawAboutPage(kit::IGraphics& g, const kit::IRECT& page);
  void DrawOpenSourcePage(kit::IGraphics& g, const kit::IRECT& page);
  void SwitchPage(EPage page);

  ProductInfo mInfo;
  std::function<void()> mOnClose;
  EPage mPage = kPageAbout;
  kit::IRECT mCardRect;
  kit::IRECT mCloseRect;
  kit::IRECT mAboutTabRect;
  kit::IRECT mOpenSourceTabRect;
  kit::IRECT mWebsiteRect;
  kit::IRECT mSupportRect;
};

} // namespace orvelle
