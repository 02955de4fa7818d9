#pragma once
// The application's options. Each argument is one token, so a path may contain spaces.

#include <string>

namespace orvelle {

struct CommandLineOptions {
  std::string screenshotPath; // "--screenshot PATH"; non-empty also means no I/O
  bool noIO = false;          // "--no-io"
};

// "--screenshot" takes the next token as its path when there is one; other tokens are ignored.
CommandLineOptions ParseCommandLine(int argc, const char* const* argv);

} // namespace orvelle
