/*
 * Runs driver creation and the device probe as a job on another thread and lets the owner poll for
 * the answer. The job and the probe share State through a shared_ptr, so a job that ends after the
 * probe is gone still writes into live memory. The driver it made is then destroyed wherever the
 * last reference drops.
 */
#include "kit/host/DriverProbe.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace kit {

// Shared with the job, which may outlive the probe.
struct DriverProbe::State {
  std::mutex mutex;
  std::condition_variable doneChanged;
  bool done = false;
  std::unique_ptr<IAudioDriver> driver;
  AudioDeviceList devices;
};

void RunOnOwnThread(std::function<void()> job) { std::thread(std::move(job)).detach(); }

DriverProbe::DriverProbe(const RunAside& runAside, MakeDriver make) : mState(std::make_shared<State>()) {
  runAside([state = mState, make = std::move(make)] {
    std::unique_ptr<IAudioDriver> driver = make ? make() : nullptr;
    AudioDeviceList devices = ProbeAudioDevices(driver.get());
    {
      std::lock_guard<std::mutex> lock(state->mutex);
      state->driver = std::move(driver);
      state->devices = std::move(devices);
      state->done = true;
    }
    // Notifies after unlocking, so the waiting destructor can take the lock at once.
    state->doneChanged.notify_all();
  });
}

DriverProbe::~DriverProbe() {
  std::unique_lock<std::mutex> lock(mState->mutex);
  // Returns after the wait limit even when the job has not finished; the job then ends on its own.
  mState->doneChanged.wait_for(lock, std::chrono::milliseconds(kDriverProbeWaitLimitMs),
                               [this] { return mState->done; });
}

bool DriverProbe::Done() const {
  std::lock_guard<std::mutex> lock(mState->mutex);
  return mState->done;
}

std::unique_ptr<IAudioDriver> DriverProbe::TakeDriver(AudioDeviceList& devices) {
  std::lock_guard<std::mutex> lock(mState->mutex);
  devices = std::move(mState->devices);
  return std::move(mState->driver);
}

} // namespace kit
