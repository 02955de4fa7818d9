#pragma once
// The seam through which the platform shell drives the plug-in's periodic UI-thread work. The
// shell installs a factory once at start; plug-ins created afterwards get a running timer.
// Without a factory (tests, headless tools) no timer runs and callers tick by hand.
#include <functional>
#include <memory>

namespace kit {

// A running timer; destroying it stops it.
class IUITimer {
public:
  virtual ~IUITimer() = default;
};

using UITimerFactory =
  std::function<std::unique_ptr<IUITimer>(int intervalMs, std::function<void()> tick)>;

// UI thread, before any plug-in is created.
void SetUITimerFactory(UITimerFactory factory);

// Null when no factory is installed.
std::unique_ptr<IUITimer> StartUITimer(int intervalMs, std::function<void()> tick);

} // namespace kit
