#include "kit/platform/SingleInstance.h"

#include "kit/platform/Paths.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace kit {
namespace {

constexpr char kPresentRequest[] = "present\n";
constexpr int kConnectTries = 20;
constexpr auto kConnectRetry = std::chrono::milliseconds(50);
constexpr int kConnectWaitMs = 50;
constexpr char kMend[] = " Set XDG_RUNTIME_DIR to a folder of your own to mend this.";

// A first instance that does not accept (stuck, or its backlog full) must never hold this start:
// the connection is made without blocking and waited for only briefly.
bool ConnectBriefly(int fd, const sockaddr_un& addr, socklen_t length) {
  if (connect(fd, reinterpret_cast<const sockaddr*>(&addr), length) == 0)
    return true;
  if (errno != EINPROGRESS)
    return false;
  pollfd p{fd, POLLOUT, 0};
  int error = 0;
  socklen_t errorLength = sizeof error;
  const int ready = poll(&p, 1, kConnectWaitMs);
  if (ready == 0)
    errno = ETIMEDOUT;
  if (ready != 1 || getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &errorLength) != 0)
    return false;
  errno = error;
  return error == 0;
}

// The user at the other end of a connected socket, or -1 when the system cannot tell.
long long PeerUser(int fd) {
  ucred peer{};
  socklen_t length = sizeof peer;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0)
    return -1;
  return peer.uid;
}

bool IsThisUser(long long user) { return user == static_cast<long long>(geteuid()); }

} // namespace

SingleInstance::SingleInstance(const std::string& name, const std::string& lockFolder) : mName(name) {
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
    if (mAddress.addr.sun_path[0] != '\0')
      unlink(mSocketPath.c_str());
  }
  if (mLockFd >= 0)
    close(mLockFd); // releases the lock
}

SingleInstance::EResult SingleInstance::Acquire() {
  mLockFd = open(mLockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (mLockFd >= 0 && flock(mLockFd, LOCK_EX | LOCK_NB) == 0) {
    if (MakeAddress())
      Listen();
    return EResult::kFirst;
  }
  const int error = errno;
  const bool held = mLockFd >= 0 && error == EWOULDBLOCK;
  if (held && MakeAddress())
    AskFirstToPresent();
  if (mLockFd >= 0)
    close(mLockFd);
  mLockFd = -1;
  if (held)
    return EResult::kHandedOver;
  mProblem = "Cannot lock " + mLockPath + " (" + std::strerror(error) + "): every start of " + mName +
             " runs on its own instead of bringing the running one to the front." + kMend;
  return EResult::kUnguarded;
}

// The socket file beside the lock when its path fits an address; else an abstract name made from
// the lock file's device and inode. Every start that opens the same lock file, under whatever
// spelling of its path, meets at the same name, and no two lock files share one.
bool SingleInstance::MakeAddress() {
  mAddress.addr.sun_family = AF_UNIX;
  char* path = mAddress.addr.sun_path;
  if (mSocketPath.size() < sizeof mAddress.addr.sun_path) {
    std::memcpy(path, mSocketPath.c_str(), mSocketPath.size() + 1);
    mAddress.length = sizeof mAddress.addr;
    mAddress.shown = mSocketPath;
    return true;
  }
  struct stat lock {};
  if (fstat(mLockFd, &lock) != 0) {
    mProblem = "Cannot read " + mLockPath + " (" + std::strerror(errno) + "): no socket for the hand-over." + kMend;
    return false;
  }
  char name[sizeof mAddress.addr.sun_path - 1];
  std::snprintf(name, sizeof name, "%s-%u-%llx-%llx", mName.c_str(), static_cast<unsigned>(geteuid()),
                static_cast<unsigned long long>(lock.st_dev), static_cast<unsigned long long>(lock.st_ino));
  const size_t nameLength = std::strlen(name);
  std::memcpy(path + 1, name, nameLength);
  mAddress.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + nameLength);
  mAddress.shown = std::string("@") + name;
  return true;
}

void SingleInstance::Listen() {
  // We hold the lock, so any socket file left here belongs to an instance that has ended.
  if (mAddress.addr.sun_path[0] != '\0')
    unlink(mSocketPath.c_str());
  mListenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (mListenFd >= 0 && bind(mListenFd, reinterpret_cast<const sockaddr*>(&mAddress.addr), mAddress.length) == 0 &&
      listen(mListenFd, 4) == 0)
    return;
  mProblem = "Cannot listen at " + mAddress.shown + " (" + std::strerror(errno) + "): later starts of " + mName +
             " cannot bring this one to the front." + kMend;
  if (mListenFd >= 0)
    close(mListenFd);
  mListenFd = -1;
}

void SingleInstance::AskFirstToPresent() {
  std::string reason;
  // The first instance may hold the lock but not listen (or accept) yet: retry for about a second.
  for (int attempt = 0; attempt < kConnectTries; ++attempt) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
      reason = std::strerror(errno);
      break;
    }
    if (!ConnectBriefly(fd, mAddress.addr, mAddress.length)) {
      reason = std::strerror(errno);
      close(fd);
      std::this_thread::sleep_for(kConnectRetry);
      continue;
    }
    const long long peer = PeerUser(fd);
    const bool ours = IsThisUser(peer);
    // The connection itself is the request (the first may accept and close it before these bytes
    // go out), so a failed send changes nothing.
    if (ours)
      send(fd, kPresentRequest, sizeof kPresentRequest - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    close(fd);
    if (ours)
      return;
    reason = "it belongs to user " + std::to_string(peer) + ", not to you";
    break;
  }
  mProblem = mName + " is already running (it holds " + mLockPath + ") but did not hear this start at " +
             mAddress.shown + " (" + reason + "), so its window was not brought to the front." + kMend;
}

bool SingleInstance::TakePresentRequests() {
  bool present = false;
  if (mListenFd < 0)
    return false;
  for (;;) {
    const int fd = accept4(mListenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0)
      break;
    // A later start of this user asks for the window; its bytes carry nothing more. An abstract
    // name (or a socket file in /tmp) can be reached by anyone: other users' connections are
    // closed unheard.
    present = present || IsThisUser(PeerUser(fd));
    close(fd);
  }
  return present;
}

} // namespace kit
