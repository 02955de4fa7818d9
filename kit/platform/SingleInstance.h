#pragma once
// One running instance per user: an exclusive flock on "<runtime folder>/<name>.lock" (else
// "/tmp/<name>-<uid>.lock", opened without following links) and a Unix socket beside it on which
// the running instance hears "present" requests from later starts. Where that socket's path is
// too long for a socket address, the socket takes a name in the abstract namespace made from the
// lock file's identity instead. Either way only this user's starts are heard, and a later start
// talks only to a listener of this user.

#include <string>
#include <sys/socket.h>
#include <sys/un.h>

namespace kit {

class SingleInstance {
public:
  // Problem() tells when a first instance does not listen or a later start went unheard.
  enum class EResult {
    kFirst,      // this process holds the lock and listens
    kHandedOver, // another instance runs and was asked to present its window
    kUnguarded   // the lock could not be used at all; run without the rule
  };

  // lockFolder empty: the runtime folder, else /tmp with the per-user name.
  explicit SingleInstance(const std::string& name, const std::string& lockFolder = {});
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  EResult Acquire();

  // After Acquire: why this start takes no part in the hand-over (the cause and where to mend
  // it), or empty when it does.
  const std::string& Problem() const { return mProblem; }

  // The listening socket (non-blocking), or -1. The UI loop watches it for readability.
  int ListenFd() const { return mListenFd; }
  // Accepts waiting connections; true when any arrived from this user (a later start). Never blocks.
  bool TakePresentRequests();

private:
  struct Address {
    sockaddr_un addr{};
    socklen_t length = 0;
    std::string shown; // the socket file's path, or "@" and the abstract name
  };

  bool MakeAddress();
  void Listen();
  void AskFirstToPresent();

  std::string mName;
  std::string mLockPath;
  std::string mSocketPath;
  Address mAddress;
  int mLockFd = -1;
  int mListenFd = -1;
  std::string mProblem;
};

} // namespace kit
