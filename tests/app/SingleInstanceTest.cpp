// The single-instance rule: the first start holds the lock and listens; later starts hand over.

#include "kit/platform/SingleInstance.h"
#include "tests/app/HostFixtures.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/stat.h>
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
