// The single-instance rule: the first start holds the lock and listens; later starts hand over.

#include "kit/platform/SingleInstance.h"
#include "tests/app/HostFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace orvelle::test {
namespace {

bool WaitReadable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 2000) == 1;
}

TEST(SingleInstance, SecondStartAsksTheFirstToPresent) {
  const std::string folder = FreshFolder("single");
  kit::SingleInstance first("orvelle", folder);
  ASSERT_EQ(first.Acquire(), kit::SingleInstance::EResult::kFirst);
  ASSERT_GE(first.ListenFd(), 0);
  EXPECT_FALSE(first.TakePresentRequests());

  kit::SingleInstance second("orvelle", folder);
  EXPECT_EQ(second.Acquire(), kit::SingleInstance::EResult::kHandedOver);
  ASSERT_TRUE(WaitReadable(first.ListenFd()));
  EXPECT_TRUE(first.TakePresentRequests());
  EXPECT_FALSE(first.TakePresentRequests());
}

// A first instance that never accepts: its backlog fills, yet every later start still hands over
// and ends. Each start runs in a child process so a hang fails the test instead of stalling it.
TEST(SingleInstance, LaterStartsEndWhenTheFirstNeverAccepts) {
  const std::string folder = FreshFolder("single-stuck");
  kit::SingleInstance first("orvelle", folder);
  ASSERT_EQ(first.Acquire(), kit::SingleInstance::EResult::kFirst);
  for (int start = 0; start < 6; ++start) {
    SCOPED_TRACE(start);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      kit::SingleInstance later("orvelle", folder);
      _exit(later.Acquire() == kit::SingleInstance::EResult::kHandedOver ? 0 : 1);
    }
    int status = 0;
    pid_t done = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((done = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (done == 0) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
    }
    ASSERT_EQ(done, child) << "a later start hung";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
}

TEST(SingleInstance, LockIsFreedWhenTheFirstEnds) {
  const std::string folder = FreshFolder("single-free");
  {
    kit::SingleInstance first("orvelle", folder);
    ASSERT_EQ(first.Acquire(), kit::SingleInstance::EResult::kFirst);
  }
  // A stale socket file from a crashed run does not stop the next start from listening.
  kit::SingleInstance next("orvelle", folder);
  EXPECT_EQ(next.Acquire(), kit::SingleInstance::EResult::kFirst);
  EXPECT_GE(next.ListenFd(), 0);
}

TEST(SingleInstance, SymlinkedLockIsNotFollowed) {
  const std::string folder = FreshFolder("single-link");
  ASSERT_EQ(symlink((folder + "/elsewhere").c_str(), (folder + "/orvelle.lock").c_str()), 0);
  kit::SingleInstance guarded("orvelle", folder);
  EXPECT_EQ(guarded.Acquire(), kit::SingleInstance::EResult::kUnguarded);
  struct stat st {};
  EXPECT_NE(stat((folder + "/elsewhere").c_str(), &st), 0);
}

} // namespace
} // namespace orvelle::test
