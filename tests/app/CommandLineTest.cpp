// The application's options, one argument per token.

#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvelle::test {
namespace {

// Each row's tokens follow the program name in argv, and the parsed screenshotPath and noIO must
// match the row. A screenshot path turns noIO on, but "--screenshot" with no following token or
// with an empty token sets neither. The token after "--screenshot" is taken as the path even when
// it is "--no-io".
TEST(CommandLine, ReadsScreenshotAndNoIo) {
  struct Row {
    const char* label;
    std::vector<const char*> args;
    const char* path;
    bool noIO;
  };
  const Row rows[] = {
    {"nothing", {}, "", false},
    {"no-io", {"--no-io"}, "", true},
    {"screenshot implies no-io", {"--screenshot", "out.png"}, "out.png", true},
    {"screenshot last sets nothing", {"--screenshot"}, "", false},
    {"order does not matter", {"--screenshot", "a.png", "--no-io"}, "a.png", true},
    {"other order", {"--no-io", "--screenshot", "a.png"}, "a.png", true},
    {"path with spaces is one token", {"--screenshot", "my shots/a b.png"}, "my shots/a b.png", true},
    {"path is consumed even if it looks like an option", {"--screenshot", "--no-io"}, "--no-io", true},
    {"unknown tokens ignored", {"-x", "--NO-IO", "--no-io=1"}, "", false},
    {"empty path", {"--screenshot", ""}, "", false},
    {"later screenshot wins", {"--screenshot", "a.png", "--screenshot", "b.png"}, "b.png", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    // argv[0] is the program name, so argc counts it: two row tokens give argc 3.
    std::vector<const char*> argv{"orvelle"};
    argv.insert(argv.end(), row.args.begin(), row.args.end());
    // argv has no trailing null pointer, so argc alone bounds what may be read.
    const CommandLineOptions o = ParseCommandLine(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(o.screenshotPath, row.path);
    EXPECT_EQ(o.noIO, row.noIO);
  }
}

} // namespace
} // namespace orvelle::test
