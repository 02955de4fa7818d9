// Addresses handed to the desktop's opener: only plain web, file and mail addresses.

#include "kit/platform/OpenUrl.h"

#include <gtest/gtest.h>

namespace orvelle::test {
namespace {

TEST(OpenUrl, OnlyPlainAddressesAreOpenable) {
  struct Row {
    const char* url;
    bool openable;
  };
  const Row rows[] = {
    {"https://example.org/manual", true},
    {"http://example.org", true},
    {"file:///usr/share/doc/orvelle/index.html", true},
    {"mailto:someone@example.org", true},
    {"https://", false},
    {"", false},
    {"--help", false},
    {"javascript:alert(1)", false},
    {"https://example.org/\nrm -rf", false},
    {"ftp://example.org", false},
    {"https://example.org/a b;c|d$(e)", true}, // never reaches a shell, so these are harmless
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.url);
    EXPECT_EQ(kit::IsOpenableUrl(row.url), row.openable);
  }
  EXPECT_FALSE(kit::OpenUrl("--version"));
}

} // namespace
} // namespace orvelle::test
