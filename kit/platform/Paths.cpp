/*
 * Derives the configuration and runtime folders from XDG variables and creates folder chains.
 * AbsoluteEnv discards any variable that is unset or not absolute, so each path returned is
 * absolute or empty.
 */
#include "kit/platform/Paths.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>

namespace kit {
namespace {

std::string AbsoluteEnv(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/')
    return {};
  return value;
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

std::string ConfigFolder(const std::string& appName) {
  std::string base = AbsoluteEnv("XDG_CONFIG_HOME");
  if (base.empty()) {
    const std::string home = AbsoluteEnv("HOME");
    if (home.empty())
      return {};
    // With HOME=/home/u and appName "ed", the result is /home/u/.config/ed.
    base = home + "/.config";
  }
  return base + "/" + appName;
}

std::string RuntimeFolder() { return AbsoluteEnv("XDG_RUNTIME_DIR"); }

bool MakeFolders(const std::string& path) {
  if (path.empty())
    return false;
  // Starting the search at 1 skips the root slash: for /a/b/c the loop makes /a and /a/b, and the
  // call below makes /a/b/c.
  for (size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1)) {
    const std::string prefix = path.substr(0, pos);
    if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST)
      return false;
  }
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
    return false;
  // mkdir reports EEXIST for an existing file as well as a folder, so the result rests on this
  // check.
  return IsFolder(path);
}

} // namespace kit
