/*
 * Keeps one process-wide timer factory in a function-local static; StartUITimer uses it to create
 * each timer.
 */
#include "kit/plugin/UITimer.h"

namespace kit {

namespace {
UITimerFactory& Factory() {
  static UITimerFactory factory;
  return factory;
}
} // namespace

void SetUITimerFactory(UITimerFactory factory) { Factory() = std::move(factory); }

std::unique_ptr<IUITimer> StartUITimer(int intervalMs, std::function<void()> tick) {
  if (!Factory()) return nullptr;
  return Factory()(intervalMs, std::move(tick));
}

} // namespace kit
