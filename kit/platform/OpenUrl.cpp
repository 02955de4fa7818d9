/*
 * Checks an address against a short list of schemes and, when it passes, starts xdg-open on it
 * without waiting; the main loop later reaps the child.
 */
#include "kit/platform/OpenUrl.h"

#include <glib.h>
#include <spawn.h>

extern char** environ;

namespace kit {
namespace {

void ReapChild(GPid pid, gint, gpointer) { g_spawn_close_pid(pid); }

} // namespace

bool IsOpenableUrl(const std::string& url) {
  for (const char* scheme : {"http://", "https://", "file://", "mailto:"}) {
    if (url.rfind(scheme, 0) == 0 && url.size() > std::char_traits<char>::length(scheme)) {
      for (unsigned char c : url) {
        // A single control byte, such as a newline, or a DEL refuses the whole address.
        if (c < 0x20 || c == 0x7f)
          return false;
      }
      return true;
    }
  }
  return false;
}

bool OpenUrl(const std::string& url) {
  if (!IsOpenableUrl(url))
    return false;
  std::string program = "xdg-open";
  std::string argument = url;
  // posix_spawnp takes non-const strings, hence the local copies.
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0)
    return false;
  // The main loop reaps the child so it never lingers as a zombie.
  g_child_watch_add(pid, ReapChild, nullptr);
  return true;
}

} // namespace kit
