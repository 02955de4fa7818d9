#include "kit/platform/SingleInstance.h"

#include "kit/platform/Paths.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace kit {
namespace {

constexpr char kPresentRequest[] = "present\n";
constexpr int kConnectTries = 20;
constexpr auto kConnectRetry = std::chrono::milliseconds(50);
constexpr int kConnectWaitMs = 50;

// A first instance that does not accept (stuck, or its backlog full) must never hold this start:
// the connection is made without blocking and waited for only briefly.
bool ConnectBriefly(int fd, const sockaddr_un& addr) {
  if (connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0)
    return true;
  if (errno != EINPROGRESS)
    return false;
  pollfd p{fd, POLLOUT, 0};
  int error = 0;
  socklen_t length = sizeof error;
  return poll(&p, 1, kConnectWaitMs) == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 &&
         error == 0;
}

bool FillAddress(const std::string& path, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof addr.sun_path)
    return false;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return true;
}

} // namespace

SingleInstance::SingleInstance(const std::string& name, const std::string& lockFolder) {
  std::string folder = lockFolder.empty() ? RuntimeFolder() : lockFolder;
  if (!folder.empty()) {
    mLockPath = folder + "/" + name + ".lock";
    mSocketPath = folder + "/" + name + ".sock";
  } else {
    const std::string stem = "/tmp/" + name + "-" + std::to_string(getuid());
    mLockPath = stem + ".lock";
    mSocketPath = stem + ".sock";
  }
}

SingleInstance::~SingleInstance() {
  if (mListenFd >= 0) {
    close(mListenFd);
    unlink(mSocketPath.c_str());
  }
  if (mLockFd >= 0)
    close(mLockFd); // releases the lock
}

SingleInstance::EResult SingleInstance::Acquire() {
  mLockFd = open(mLockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (mLockFd < 0)
    return EResult::kUnguarded;
  if (flock(mLockFd, LOCK_EX | LOCK_NB) != 0) {
    const bool held = errno == EWOULDBLOCK;
    close(mLockFd);
    mLockFd = -1;
    if (!held)
      return EResult::kUnguarded;
    AskFirstToPresent();
    return EResult::kHandedOver;
  }
  sockaddr_un addr{};
  if (!FillAddress(mSocketPath, addr))
    return EResult::kFirst;
  // We hold the lock, so any socket file left here belongs to an instance that has ended.
  unlink(mSocketPath.c_str());
  mListenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (mListenFd >= 0 &&
      (bind(mListenFd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
       listen(mListenFd, 4) != 0)) {
    close(mListenFd);
    mListenFd = -1;
  }
  return EResult::kFirst;
}

bool SingleInstance::AskFirstToPresent() const {
  sockaddr_un addr{};
  if (!FillAddress(mSocketPath, addr))
    return false;
  // The first instance may hold the lock but not listen (or accept) yet: retry for about a second.
  for (int attempt = 0; attempt < kConnectTries; ++attempt) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
      return false;
    if (ConnectBriefly(fd, addr)) {
      const bool sent = send(fd, kPresentRequest, sizeof kPresentRequest - 1, MSG_NOSIGNAL | MSG_DONTWAIT) > 0;
      close(fd);
      return sent;
    }
    close(fd);
    std::this_thread::sleep_for(kConnectRetry);
  }
  return false;
}

bool SingleInstance::TakePresentRequests() {
  bool present = false;
  if (mListenFd < 0)
    return false;
  for (;;) {
    const int fd = accept4(mListenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0)
      break;
    // Every connection is a later start asking for the window; its bytes carry nothing more.
    present = true;
    close(fd);
  }
  return present;
}

} // namespace kit
