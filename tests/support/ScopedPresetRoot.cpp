/*
 * Saves every preset-root variable before pointing LOCALAPPDATA at the temporary folder. On
 * destruction it puts each saved value back, or unsets the variable if it was absent.
 */
#include "tests/support/ScopedPresetRoot.h"

#include <cstdlib>

namespace orvelle::test {
namespace {

// ORVELLE_TEST_TMP, when set, replaces /tmp as the base. The trailing six X are what mkdtemp
// replaces.
std::string FolderPattern() {
  const char* base = std::getenv("ORVELLE_TEST_TMP");
  return std::string(base != nullptr ? base : "/tmp") + "/presetrootXXXXXX";
}

} // namespace

ScopedPresetRoot::ScopedPresetRoot() : mFolder(FolderPattern()) {
  for (const char* name : kVariables) {
    const char* value = std::getenv(name);
    mSaved.push_back(value != nullptr ? std::optional<std::string>(value) : std::nullopt);
  }
  setenv("LOCALAPPDATA", Dir().c_str(), 1);
}

ScopedPresetRoot::~ScopedPresetRoot() {
  for (size_t i = 0; i < mSaved.size(); ++i) {
    if (mSaved[i]) {
      setenv(kVariables[i], mSaved[i]->c_str(), 1);
    } else {
      unsetenv(kVariables[i]);
    }
  }
}

} // namespace orvelle::test
