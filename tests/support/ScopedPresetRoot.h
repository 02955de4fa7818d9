#pragma once
// A fresh temporary folder used as the preset root's base (LOCALAPPDATA) for one test, so a
// plug-in built in a test never creates or scans folders in the user's home. The preset-root
// variables (LOCALAPPDATA, APPDATA, XDG_DATA_HOME, HOME) are restored and the folder is removed
// when the guard goes.
#include <optional>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"

namespace orvelle::test {

class ScopedPresetRoot {
public:
  ScopedPresetRoot();
  ~ScopedPresetRoot();
  ScopedPresetRoot(const ScopedPresetRoot&) = delete;
  ScopedPresetRoot& operator=(const ScopedPresetRoot&) = delete;

  // The temporary folder (the value of LOCALAPPDATA).
  const std::string& Dir() const { return mFolder.Path(); }
  // Where the plug-in keeps its "Factory" and "User" folders below Dir().
  std::string PresetsDir() const { return Dir() + "/Brelloway/Orvelle/Presets"; }

  static constexpr const char* kVariables[] = {"LOCALAPPDATA", "APPDATA", "XDG_DATA_HOME", "HOME"};

private:
  std::vector<std::optional<std::string>> mSaved;
  TempFolder mFolder; // after mSaved: removed once the variables are restored
};

} // namespace orvelle::test
