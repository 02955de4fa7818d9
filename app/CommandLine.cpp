/*
 * Reads "--screenshot PATH" and "--no-io" from the arguments, skipping null entries and any other
 * token.
 */
#include "app/CommandLine.h"

namespace orvelle {

CommandLineOptions ParseCommandLine(int argc, const char* const* argv) {
  CommandLineOptions options;
  for (int i = 1; i < argc; ++i) {
    if (argv[i] == nullptr)
      continue;
    const std::string token = argv[i];
    if (token == "--screenshot") {
      if (i + 1 < argc && argv[i + 1] != nullptr)
        options.screenshotPath = argv[++i];
    } else if (token == "--no-io") {
      options.noIO = true;
    }
  }
  // A screenshot run never opens devices, whether or not "--no-io" was given.
  if (!options.screenshotPath.empty())
    options.noIO = true;
  return options;
}

} // namespace orvelle
