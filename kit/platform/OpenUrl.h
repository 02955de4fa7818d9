#pragma once
// Opens a web or file address with the desktop's handler (xdg-open), started directly with an
// argument vector: the address never passes through a shell.

#include <string>

namespace kit {

// Only http, https, file and mailto addresses without control characters are opened; a leading
// '-' could be read as an option and is refused too. True when xdg-open was started.
bool OpenUrl(const std::string& url);

bool IsOpenableUrl(const std::string& url);

} // namespace kit
