#pragma once
// Where the application keeps its files. Environment values that are empty or relative count as
// unset, so a stray variable can never point the program at the working directory by accident.

#include <string>

namespace kit {

// $XDG_CONFIG_HOME/<app>, else $HOME/.config/<app>; empty when neither is usable.
std::string ConfigFolder(const std::string& appName);

// $XDG_RUNTIME_DIR, else empty (callers then use a per-user name in /tmp).
std::string RuntimeFolder();

// Creates a folder and its parents (mode 0700 for new ones); true when it exists afterwards.
bool MakeFolders(const std::string& path);

} // namespace kit
