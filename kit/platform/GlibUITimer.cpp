/*
 * Supplies the plug-in's UI timers as GLib timeout sources. InstallGlibUITimer registers a
 * factory, and each timer it makes adds a repeating source that calls its tick every interval
 * until the timer is destroyed.
 */
#include "kit/platform/GlibUITimer.h"

#include "kit/plugin/UITimer.h"

#include <glib.h>

namespace kit {
namespace {

class GlibUITimer final : public IUITimer {
public:
  GlibUITimer(int intervalMs, std::function<void()> tick) : mTick(std::move(tick)) {
    mSource = g_timeout_add(static_cast<guint>(intervalMs), &GlibUITimer::OnTimeout, this);
  }
  // Removing the source here keeps OnTimeout from ever running with a deleted object.
  ~GlibUITimer() override { g_source_remove(mSource); }

private:
  static gboolean OnTimeout(gpointer self) {
    static_cast<GlibUITimer*>(self)->mTick();
    // Continuing keeps the source alive, so only the destructor ends it.
    return G_SOURCE_CONTINUE;
  }

  std::function<void()> mTick;
  guint mSource = 0;
};

} // namespace

void InstallGlibUITimer() {
  SetUITimerFactory([](int intervalMs, std::function<void()> tick) -> std::unique_ptr<IUITimer> {
    return std::make_unique<GlibUITimer>(intervalMs, std::move(tick));
  });
}

} // namespace kit
