/*
 * Finds preset files on disk: the constructor fixes the root folder from environment variables,
 * creates the Factory and User folders under it, then scans them. Rescan lists each folder's
 * matching files and those of its direct sub-folders, sorted by name, into mEntries, and
 * BuildCategories groups adjacent entries sharing a category. Filesystem errors are swallowed
 * throughout, so a missing or unreadable folder simply yields fewer entries.
 */
#include "core/presets/PresetManager.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

namespace orvelle {

namespace fs = std::filesystem;

namespace {

// An environment value usable as a base folder: set, non-empty and absolute.
const char* AbsoluteEnv(const char* name) {
  const char* value = std::getenv(name);
  // Only the first character is checked: any value starting with '/' is accepted, and any other,
  // such as a drive-letter path, is refused.
  return (value != nullptr && value[0] == '/') ? value : nullptr;
}

std::string PresetBase() {
  // The first usable variable wins, so LOCALAPPDATA overrides XDG_DATA_HOME when both are set.
  for (const char* name : {"LOCALAPPDATA", "APPDATA", "XDG_DATA_HOME"}) {
    if (const char* value = AbsoluteEnv(name)) return value;
  }
  if (const char* home = AbsoluteEnv("HOME")) return std::string(home) + "/.local/share";
  // "." resolves against the working directory, so the root then depends on where the host was
  // started.
  return ".";
}

bool IsListedName(const std::string& name, const std::string& extension) {
  // With the extension ".ext", "Bell.ext" passes while "Bell.exts" and ".ext" do not.
  return !name.empty() && name[0] != '.' && name.size() >= extension.size() &&
         name.compare(name.size() - extension.size(), extension.size(), extension) == 0;
}

// Names in folder, hidden ones left out. An entry whose type cannot be determined is skipped,
// and a listing that fails part-way keeps what it read so far: one bad entry never stops the
// instrument from starting.
template <typename Visit>
void ListFolder(const std::string& folder, Visit&& visit) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    visit(*it, std::move(name));
  }
}

} // namespace

PresetManager::PresetManager(std::string productName, std::string extension)
    : mProductName(std::move(productName)), mExtension(std::move(extension)) {
  mRootFolder = PresetRootPath(*this);
  CreatePresetFolders();
  Rescan();
}

std::string PresetRootPath(const PresetManager& manager) {
  return PresetBase() + "/Brelloway/" + manager.mProductName + "/Presets";
}

void PresetManager::CreatePresetFolders() {
  std::error_code ec;  // a folder that cannot be created is simply found empty later
  fs::create_directories(mRootFolder, ec);
  // Each call reuses ec, so one failure does not stop the next folder from being attempted.
  fs::create_directory(mRootFolder + "/Factory", ec);
  fs::create_directory(mRootFolder + "/User", ec);
}

void PresetManager::Rescan() {
  // Clearing first drops entries whose files are gone; mCurrent is left as it was and may then
  // name another entry or lie past the end.
  mEntries.clear();
  mCategories.clear();
  ScanFolder(mRootFolder + "/Factory", true);
  ScanFolder(mRootFolder + "/User", false);
  BuildCategories();
}

void PresetManager::ScanFolder(const std::string& folder, bool factory) {
  std::error_code ec;
  if (!fs::exists(folder, ec)) return;

  std::vector<std::string> files;
  std::vector<std::string> subFolders;
  ListFolder(folder, [&](const fs::directory_entry& item, std::string name) {
    std::error_code typeError;
    const bool isFolder = item.is_directory(typeError);
    if (typeError) return;
    if (isFolder) {
      subFolders.push_back(std::move(name));
    } else if (IsListedName(name, mExtension)) {
      files.push_back(std::move(name));
    }
  });
  // Sorting is by byte order, so "Zeta" comes before "alpha".
  std::sort(files.begin(), files.end());
  std::sort(subFolders.begin(), subFolders.end());

  const std::string category = factory ? "Factory" : "User";
  for (const std::string& name : files) {
    mEntries.push_back({SplitFileName(name), category, folder + "/" + name});
  }
  for (const std::string& subName : subFolders) {
    const std::string sub = folder + "/" + subName;
    std::vector<std::string> subFiles;
    // Items are not tested for being folders here; a folder named like a preset fails to load.
    ListFolder(sub, [&](const fs::directory_entry&, std::string name) {
      if (IsListedName(name, mExtension)) subFiles.push_back(std::move(name));
    });
    std::sort(subFiles.begin(), subFiles.end());
    for (const std::string& name : subFiles) {
      mEntries.push_back({SplitFileName(name), subName, sub + "/" + name});
    }
  }
}

void PresetManager::BuildCategories() {
  mCategories.clear();
  std::string previous;
  for (size_t i = 0; i < mEntries.size(); ++i) {
    const std::string& category = mEntries[i].category;
    // A new group starts whenever the category differs from the previous entry's, so a User
    // sub-folder named "Factory" forms a second "Factory" group.
    if (mCategories.empty() || category != previous) {
      mCategories.push_back({category, {}});
      previous = category;
    }
    mCategories.back().entryIndices.push_back(static_cast<int32_t>(i));
  }
}

std::string PresetManager::CurrentName() const {
  // The range check matters because Rescan can shrink mEntries without touching mCurrent.
  if (mCurrent >= 0 && mCurrent < static_cast<int32_t>(mEntries.size())) return mEntries[mCurrent].name;
  return "Default";
}

std::string SplitFileName(const std::string& name) {
  const size_t dot = name.rfind('.');
  // "Bell.v2.ext" gives "Bell.v2"; a name with no dot comes back whole.
  return dot == std::string::npos ? name : name.substr(0, dot);
}

} // namespace orvelle
