#include "tests/support/ScopedPresetRoot.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace orvelle::test {

ScopedPresetRoot::ScopedPresetRoot() {
  for (const char* name : kVariables) {
    const char* value = std::getenv(name);
    mSaved.push_back(value != nullptr ? std::optional<std::string>(value) : std::nullopt);
  }
  const char* base = std::getenv("ORVELLE_TEST_TMP");
  const std::string parent = base != nullptr ? base : "/tmp";
  std::filesystem::create_directories(parent);
  std::string pattern = parent + "/presetrootXXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create " + pattern);
  mDir = pattern;
  setenv("LOCALAPPDATA", mDir.c_str(), 1);
}

ScopedPresetRoot::~ScopedPresetRoot() {
  for (size_t i = 0; i < mSaved.size(); ++i) {
    if (mSaved[i]) {
      setenv(kVariables[i], mSaved[i]->c_str(), 1);
    } else {
      unsetenv(kVariables[i]);
    }
  }
  std::error_code ec;
  std::filesystem::remove_all(mDir, ec);
}

} // namespace orvelle::test
