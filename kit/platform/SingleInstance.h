#pragma once
// One running instance per user: an exclusive flock on "<runtime folder>/<name>.lock" (else
// "/tmp/<name>-<uid>.lock", opened without following links) and a Unix socket beside it on which
// the running instance hears "present" requests from later starts.

#include <string>

namespace kit {

class SingleInstance {
public:
  enum class EResult {
    kFirst,   // this process holds the lock and listens
    kHandedOver, // another instance runs and was asked to present its window
    kUnguarded   // the lock could not be used at all; run without the rule
  };

  // lockFolder empty: the runtime folder, else /tmp with the per-user name.
  explicit SingleInstance(const std::string& name, const std::string& lockFolder = {});
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  EResult Acquire();

  // The listening socket (non-blocking), or -1. The UI loop watches it for readability.
  int ListenFd() const { return mListenFd; }
  // Accepts waiting connections; true when any arrived (a later start). Never blocks.
  bool TakePresentRequests();

private:
  bool AskFirstToPresent() const;

  std::string mLockPath;
  std::string mSocketPath;
  int mLockFd = -1;
  int mListenFd = -1;
};

} // namespace kit
