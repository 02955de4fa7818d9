// The single-instance rule: the first start holds the lock and listens; later starts hand over.

#include "kit/platform/SingleInstance.h"
#include "tests/app/ProcessHarness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace orvelle::test {
namespace {

constexpr uid_t kOtherUser = 65534; // nobody

bool WaitReadable(int fd, int timeoutMs = 2000) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, timeoutMs) == 1;
}

// A runtime folder so deep that "<folder>/orvelle.sock" does not fit a socket address.
std::string TooDeepFolder(const ShortTempFolder& temp) {
  const std::string folder = temp.Path() + "/" + std::string(100, 'd');
  std::filesystem::create_directories(folder);
  return folder;
}

// Runs `body` in a child process; its exit code is what `body` returns.
pid_t Spawn(const std::function<int()>& body) {
  const pid_t child = fork();
  if (child == 0)
    _exit(body());
  return child;
}

// The child's exit code, or -1 when it did not end within ten seconds (it is then killed), so a
// hang fails the test instead of stalling it.
int WaitExit(pid_t child) {
  int status = 0;
  pid_t done = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while ((done = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (done != child) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Where a listening socket is bound.
struct Bound {
  sockaddr_un addr{};
  socklen_t length = sizeof addr;
};
Bound BoundAddress(int fd) {
  Bound b;
  getsockname(fd, reinterpret_cast<sockaddr*>(&b.addr), &b.length);
  return b;
}

TEST(SingleInstance, SecondStartAsksTheFirstToPresent) {
  const ShortTempFolder temp;
  struct Row {
    const char* label;
    std::string folder;
  };
  const Row rows[] = {{"socket file beside the lock", temp.Path()}, {"folder too deep for a socket path", TooDeepFolder(temp)}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    kit::SingleInstance first("orvelle", row.folder);
    ASSERT_EQ(first.Acquire(), kit::SingleInstance::EResult::kFirst);
    EXPECT_EQ(first.Problem(), "");
    ASSERT_GE(first.ListenFd(), 0);
    EXPECT_FALSE(first.TakePresentRequests());

    kit::SingleInstance second("orvelle", row.folder);
    EXPECT_EQ(second.Acquire(), kit::SingleInstance::EResult::kHandedOver);
    EXPECT_EQ(second.Problem(), "");
    ASSERT_TRUE(WaitReadable(first.ListenFd()));
    EXPECT_TRUE(first.TakePresentRequests());
    EXPECT_FALSE(first.TakePresentRequests());
  }
}

// Two runs with deep runtime folders of the same length (tests side by side, say) each keep their
// own instance: a later start reaches the first of its own folder only.
TEST(SingleInstance, DeepFoldersOfTheSameLengthStayApart) {
  const ShortTempFolder tempA, tempB;
  const std::string folderA = TooDeepFolder(tempA), folderB = TooDeepFolder(tempB);
  ASSERT_EQ(folderA.size(), folderB.size());
  kit::SingleInstance firstA("orvelle", folderA), firstB("orvelle", folderB);
  ASSERT_EQ(firstA.Acquire(), kit::SingleInstance::EResult::kFirst);
  ASSERT_EQ(firstB.Acquire(), kit::SingleInstance::EResult::kFirst);
  EXPECT_EQ(firstA.Problem() + firstB.Problem(), "");
  ASSERT_GE(firstB.ListenFd(), 0);

  kit::SingleInstance laterA("orvelle", folderA);
  EXPECT_EQ(laterA.Acquire(), kit::SingleInstance::EResult::kHandedOver);
  ASSERT_TRUE(WaitReadable(firstA.ListenFd()));
  EXPECT_TRUE(firstA.TakePresentRequests());
  EXPECT_FALSE(firstB.TakePresentRequests());
}

// A first instance that never accepts: its backlog fills, yet every later start still hands over
// and ends; the ones that got no answer say so.
TEST(SingleInstance, LaterStartsEndWhenTheFirstNeverAccepts) {
  const ShortTempFolder folder;
  kit::SingleInstance first("orvelle", folder.Path());
  ASSERT_EQ(first.Acquire(), kit::SingleInstance::EResult::kFirst);
  for (int start = 0; start < 6; ++start) {
    SCOPED_TRACE(start);
    const pid_t child = Spawn([&] {
      kit::SingleInstance later("orvelle", folder.Path());
      const kit::SingleInstance::EResult result = later.Acquire();
      // Once the backlog is full the start is unheard: it must tell why.
      const bool told = later.Problem().empty() || later.Problem().find("did not hear") != std::string::npos;
      return result == kit::SingleInstance::EResult::kHandedOver && told ? 0 : 1;
    });
    ASSERT_GE(child, 0);
    EXPECT_EQ(WaitExit(child), 0) << "a later start hung or did not hand over";
  }
}

TEST(SingleInstance, LockIsFreedWhenTheFirstEnds) {
  const ShortTempFolder folder;
  {
    kit::SingleInstance first("orvelle", folder.Path());
    ASSERT_EQ(first.Acquire(), kit::SingleInstance::EResult::kFirst);
  }
  // A stale socket file from a crashed run does not stop the next start from listening.
  kit::SingleInstance next("orvelle", folder.Path());
  EXPECT_EQ(next.Acquire(), kit::SingleInstance::EResult::kFirst);
  EXPECT_GE(next.ListenFd(), 0);
}

TEST(SingleInstance, SymlinkedLockIsNotFollowedAndSaysWhy) {
  const ShortTempFolder folder;
  ASSERT_EQ(symlink((folder.Path() + "/elsewhere").c_str(), (folder.Path() + "/orvelle.lock").c_str()), 0);
  kit::SingleInstance guarded("orvelle", folder.Path());
  EXPECT_EQ(guarded.Acquire(), kit::SingleInstance::EResult::kUnguarded);
  struct stat st {};
  EXPECT_NE(stat((folder.Path() + "/elsewhere").c_str(), &st), 0);
  EXPECT_NE(guarded.Problem().find("Cannot lock " + folder.Path() + "/orvelle.lock"), std::string::npos) << guarded.Problem();
  EXPECT_NE(guarded.Problem().find("XDG_RUNTIME_DIR"), std::string::npos) << guarded.Problem();
}

// A socket name in the abstract namespace is open to every user of the machine: another user's
// request is not heard, and a name another user took first is neither answered by this user's
// starts nor left unexplained.
TEST(SingleInstance, OtherUsersAreNeitherHeardNorAnswered) {
  if (geteuid() != 0)
    GTEST_SKIP() << "acting as another user needs root";
  const ShortTempFolder temp;
  const std::string folder = TooDeepFolder(temp);
  Bound name;
  {
    kit::SingleInstance first("orvelle", folder);
    ASSERT_EQ(first.Acquire(), kit::SingleInstance::EResult::kFirst);
    ASSERT_GE(first.ListenFd(), 0);
    name = BoundAddress(first.ListenFd());
    ASSERT_EQ(name.addr.sun_path[0], '\0') << "not an abstract name";

    const pid_t stranger = Spawn([&] {
      const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
      const bool sent = setuid(kOtherUser) == 0 &&
                        connect(fd, reinterpret_cast<const sockaddr*>(&name.addr), name.length) == 0 &&
                        send(fd, "present\n", 8, MSG_NOSIGNAL) == 8;
      return sent ? 0 : 1;
    });
    ASSERT_GT(stranger, 0);
    ASSERT_EQ(WaitExit(stranger), 0) << "the other user could not connect";
    ASSERT_TRUE(WaitReadable(first.ListenFd()));
    EXPECT_FALSE(first.TakePresentRequests());
  }

  // The other user holds the name while no instance runs, until told to let go (or ten seconds
  // pass); it fails when anything was sent to it.
  int ready[2], release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  const pid_t squatter = Spawn([&] {
    close(ready[0]);
    close(release[1]);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    char byte = setuid(kOtherUser) == 0 && bind(fd, reinterpret_cast<const sockaddr*>(&name.addr), name.length) == 0 &&
                listen(fd, 4) == 0;
    if (write(ready[1], &byte, 1) != 1 || byte == 0)
      return 1;
    pollfd p{release[0], POLLIN, 0};
    poll(&p, 1, 10000);
    for (int peer; (peer = accept(fd, nullptr, nullptr)) >= 0; close(peer)) {
      if (recv(peer, &byte, 1, MSG_DONTWAIT) == 1)
        return 2;
    }
    return 0;
  });
  ASSERT_GT(squatter, 0);
  close(ready[1]);
  close(release[0]);
  char taken = 0;
  EXPECT_EQ(read(ready[0], &taken, 1), 1);
  close(ready[0]);
  EXPECT_EQ(taken, 1) << "the other user could not take the name";

  kit::SingleInstance first("orvelle", folder);
  EXPECT_EQ(first.Acquire(), kit::SingleInstance::EResult::kFirst);
  EXPECT_LT(first.ListenFd(), 0);
  EXPECT_NE(first.Problem().find("Cannot listen at @"), std::string::npos) << first.Problem();
  EXPECT_NE(first.Problem().find("XDG_RUNTIME_DIR"), std::string::npos) << first.Problem();

  kit::SingleInstance later("orvelle", folder);
  EXPECT_EQ(later.Acquire(), kit::SingleInstance::EResult::kHandedOver);
  EXPECT_NE(later.Problem().find("belongs to user " + std::to_string(kOtherUser)), std::string::npos)
    << later.Problem();
  close(release[1]);
  EXPECT_EQ(WaitExit(squatter), 0) << "this user's start sent its request to another user";
}

} // namespace
} // namespace orvelle::test
